/*
 * Carries purchases and restores between the game, the App Store's payment queue and the service
 * that records them. A purchase asks for the product, adds a payment, and on the Purchased
 * transaction queues a record request; finishRecorded then finishes the transaction. A restored
 * transaction queues its request and is finished at once. Results go out as events under the
 * observer's one requestId, and errors take their sell id from the engine's iItemSellId, so both
 * are set before a purchase asks the queue for anything. Purchases that cannot be recorded yet
 * wait in m_UnfinishedTransactions.
 */
#include "zorb/store/StoreTransObserver.h"

#include "zorb/core/ChainedRequest.h"
#include "zorb/core/ContentRequestSettings.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/RequestBookkeeping.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbWire.h"
#include "zorb/store/MTXRecords.h"
#include "zorb/wire/RequestEngine.h"

#include <cstdio>

namespace zorb {

namespace {

// Set by the first Get and deleted nowhere here, which is what lets the timer and the product
// answer capture a plain `this`.
StoreTransObserver* s_Observer = nullptr;

Value ResultCodeData(int sellId, int code)
{
    Value data = Value::MakeDictionary();
    data.SetText("itemSellId", std::to_string(sellId));
    data.SetText("resultCode", std::to_string(code));
    return data;
}

// "%f" writes six decimals, so 1.99 becomes "1.990000"; snprintf cuts a text too long for the
// buffer instead of running past it.
std::string ItemPriceText(double price)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", price);
    return text;
}

// The catalogue is keyed by the sell id as decimal text, so 7 is looked up as "7". Null means no
// catalogue or no such item; otherwise the pointer is into the catalogue itself and lasts only as
// long as its entry.
MTXProduct* CatalogueProductOf(int sellId)
{
    std::map<std::string, MTXProduct>* list = ZorbStore().mtxProdsList();
    if (!list)
        return nullptr;
    const auto found = list->find(std::to_string(sellId));
    return found != list->end() ? &found->second : nullptr;
}

Value RecordParameters(const MTXProduct& product, bool withCurrency)
{
    Value parameters = Value::MakeDictionary();
    parameters.SetText("itemPrice", ItemPriceText(product.m_dItemPrice));
    if (withCurrency)
        parameters.SetText("localCurrency", product.m_LocalCurrency);
    return parameters;
}

} // namespace

// What a true answer means depends on the caller: completeTransaction holds the purchase for
// later, while the product answer and the restore callbacks are simply left unhandled.
bool StoreIgnoredInBackground()
{
    return coreGlobals().bAppMinimized && !IsMTXMinimizeModEnabled();
}

// The payment queue must be installed before the first call, as the observer is registered only
// when it is made. The pointer is set before registering, so a queue that calls back at once finds
// this same observer.
StoreTransObserver& StoreTransObserver::Get()
{
    if (!s_Observer) {
        s_Observer = new StoreTransObserver;
        PaymentQueue().AddObserver(s_Observer);
    }
    return *s_Observer;
}

// Unlike Get, makes nothing and registers nothing; null until the first Get.
StoreTransObserver* StoreTransObserver::Existing()
{
    return s_Observer;
}

StoreTransObserver::StoreTransObserver() = default;

// Reports under the latest requestId and the engine's current sell id, so both must already belong
// to the operation that failed.
void StoreTransObserver::returnError(int event, int resultCode)
{
    MTX_Events_Send(event, requestId, ResultCodeData(RequestEngine::Get().iItemSellId, resultCode));
}

void StoreTransObserver::getProductForPurchase(const std::string& productIdentifier)
{
    m_RequestingProductForPurchase = true;
    // Numbers the requests so that a late answer can be told apart: if request 1 is replaced by 2,
    // the answer carrying 1 no longer matches. A time-out leaves the number alone and clears the
    // flag instead, which is why the answer checks both.
    const int request = ++m_ProductRequest;
    qf::MainThreadQueue& main = qf::MainThreadQueue::Get();
    // The replaced request's timer would otherwise end the new request too early.
    if (mTimeoutTimer)
        main.CancelTimer(mTimeoutTimer);
    // Started before the products are asked for: should the queue answer within the call,
    // productsAnswered must find the timer to cancel, or a false time-out would follow.
    mTimeoutTimer = main.AddTimer(kProductRequestSeconds, false, [this] { prodRequestTimedOut(); });
    PaymentQueue().RequestProducts({productIdentifier}, [this, request](const std::vector<PaymentProduct>& products,
                                                                        const std::vector<std::string>& invalid) {
        // The answer of a request that timed out or was replaced starts no
        // payment: its owner already heard the time-out.
        if (request != m_ProductRequest || !m_RequestingProductForPurchase) {
            PRINT_LOG("Dropping a product answer that came after its time-out");
            return;
        }
        productsAnswered(products, invalid);
    });
}

void StoreTransObserver::prodRequestTimedOut()
{
    // The one-shot timer has fired, so its id is forgotten and no later request cancels it.
    mTimeoutTimer = 0;
    m_RequestingProductForPurchase = false;
    returnError(Event_ServerError, kPaymentFailed);
}

void StoreTransObserver::productsAnswered(const std::vector<PaymentProduct>& products,
                                          const std::vector<std::string>& invalid)
{
    // Returns before the timer is cancelled, so an answer ignored in the background still ends in
    // the time-out's error event.
    if (StoreIgnoredInBackground())
        return;
    if (mTimeoutTimer) {
        qf::MainThreadQueue::Get().CancelTimer(mTimeoutTimer);
        mTimeoutTimer = 0;
    }
    m_RequestingProductForPurchase = false;
    PRINT_LOG("Received Products Information: nValid Products: " + std::to_string(products.size()) +
              " :: Invalid Products: " + std::to_string(invalid.size()));
    for (const std::string& identifier : invalid)
        PRINT_LOG("Invalid Identifier: " + identifier);
    if (products.empty()) {
        PRINT_LOG("Product Not Found on iTunes Connect.");
        returnError(Event_PurchaseItemError, kPaymentFailed);
        return;
    }
    // One identifier was asked for, so the first product is the one wanted.
    purchaseItem(products.front());
}

void StoreTransObserver::purchaseItem(const PaymentProduct& product)
{
    // State 2 stops the purchase between the product answer and the payment: the game hears an
    // aborted error, and no payment is added.
    if (purchaseState == 2) {
        returnError(Event_PurchaseItemError, kPaymentAborted);
        return;
    }
    MTX_Events_Send(Event_PurchaseItemBegin, requestId, Value());
    m_TransState = 4;
    PRINT_LOG("Purchase Item: " + product.identifier);
    PaymentQueue().AddPayment(product.identifier);
}

void StoreTransObserver::paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions)
{
    for (const PaymentTransaction& transaction : transactions) {
        PRINT_LOG("Transaction State: " + std::to_string(int(transaction.state)) + " -- Trans: " +
                  transaction.identifier);
        switch (transaction.state) {
        case TransactionState::Purchasing:
            PRINT_LOG("Purchasing ... ");
            break;
        case TransactionState::Purchased: {
            PRINT_LOG("Purchased ... ");
            PRINT_LOG("Notifying game immediately");
            Value data = Value::MakeDictionary();
            data.SetText("receipt", ReceiptText(transaction.receipt));
            data.SetText("transactionId", transaction.identifier);
            data.SetText("itemSellId", std::to_string(RequestEngine::Get().iItemSellId));
            // Sent before completeTransaction, so the game gets the receipt even when the
            // recording is held back in the background. Held transactions re-enter at
            // completeTransaction, below this point, and so do not repeat the event.
            MTX_Events_Send(16, -1, data);
            completeTransaction(transaction);
            break;
        }
        case TransactionState::Failed:
            PRINT_LOG("Failed ... ");
            failedTransaction(transaction);
            break;
        case TransactionState::Restored:
            PRINT_LOG("Restored ... ");
            restoreTransaction(transaction);
            break;
        }
    }
}

void StoreTransObserver::completeTransaction(const PaymentTransaction& transaction)
{
    if (StoreIgnoredInBackground()) {
        m_UnfinishedTransactions.push_back(transaction);
        return;
    }
    // Finished only once the service answered its record: a purchase whose
    // record never got through is delivered again by the App Store.
    recordTransaction(transaction);
}

void StoreTransObserver::processUnfinishedTransactions()
{
    std::vector<PaymentTransaction> held;
    // Emptied first because completeTransaction can put a transaction back on the member list;
    // looping over that list directly would break the iteration or never end.
    held.swap(m_UnfinishedTransactions);
    for (const PaymentTransaction& transaction : held)
        completeTransaction(transaction);
}

// Turns a paid transaction into a record request. The transaction stays unfinished in the App
// Store until finishRecorded is called with its sell id.
void StoreTransObserver::recordTransaction(const PaymentTransaction& transaction)
{
    PRINT_LOG("Record Transaction");
    MTXTransaction record;
    record.transactionId = transaction.identifier;
    record.receipt = ReceiptText(transaction.receipt);
    // The catalogue is keyed by sell id but the transaction names only its product identifier, so
    // the entries are searched and the first match is taken.
    std::map<std::string, MTXProduct>* list = ZorbStore().mtxProdsList();
    const MTXProduct* product = nullptr;
    if (list)
        for (const auto& [sellId, candidate] : *list)
            if (candidate.m_ProdIdentifier == transaction.productIdentifier) {
                product = &candidate;
                break;
            }
    if (!product) {
        // No record under a sell id it is not: it is tried again on the
        // return to the foreground, and the App Store delivers it again at
        // the next start while it stays unfinished.
        PRINT_LOG("No catalogue product for the transaction of " + transaction.productIdentifier);
        m_UnfinishedTransactions.push_back(transaction);
        return;
    }
    record.itemSellId = product->m_iSellId;
    updateTransactionRecord(record);
    // Noted before the request is queued, so that finishRecorded finds the transaction however
    // soon the answer comes. There is one entry for each sell id.
    m_AwaitingRecord[record.itemSellId] = transaction.identifier;
    RequestEngine::Get().iItemSellId = product->m_iSellId;
    contentRequestSettings().currency = product->m_LocalCurrency;
    const Value parameters = RecordParameters(*product, true);
    CoreController::Get().addState(MTX_STATE_RECORDPURCHASE, requestId, &parameters);
}

// A sell id with nothing waiting is ignored. That covers free items, which have no App Store
// transaction, and restored ones, which were finished on arrival. Erasing the entry makes a second
// call for the same id harmless.
void StoreTransObserver::finishRecorded(int sellId)
{
    const auto awaiting = m_AwaitingRecord.find(sellId);
    if (awaiting == m_AwaitingRecord.end())
        return;
    // Finished before the erase, which destroys the identifier being passed.
    PaymentQueue().FinishTransaction(awaiting->second);
    m_AwaitingRecord.erase(awaiting);
}

void StoreTransObserver::failedTransaction(const PaymentTransaction& transaction)
{
    PRINT_LOG("failedTransaction: Error: " + std::to_string(transaction.errorCode));
    // Finished at once: nothing was paid, so there is nothing to record first, and an unfinished
    // transaction would be delivered again.
    PaymentQueue().FinishTransaction(transaction.identifier);
    static const char* const kNames[] = {"Unknown", "Client Invalid", "Payment Canceled", "Payment Invalid",
                                         "Payment Not Allowed"};
    // The range check guards the table of five names: code 2 logs "Payment Canceled", while a code
    // of 5 or -1 is logged only as a number.
    if (transaction.errorCode >= 0 && transaction.errorCode <= 4)
        PRINT_LOG(std::string("Purchase Error: ") + kNames[transaction.errorCode]);
    // A payment the device does not allow counts as aborted, just like one the user cancelled;
    // other codes count as failed.
    const bool aborted =
        transaction.errorCode == kPaymentCancelled || transaction.errorCode == kPaymentNotAllowed;
    returnError(Event_PurchaseItemError, aborted ? kPaymentAborted : kPaymentFailed);
}

// Once past the background check the transaction is finished whatever came of it, even when its
// product is unknown: a restore can be asked for again.
void StoreTransObserver::restoreTransaction(const PaymentTransaction& transaction)
{
    if (StoreIgnoredInBackground())
        return;
    // The sell id is the text after the last point: "com.zebtown.store.3" gives "3". An identifier
    // without a point, or ending in one, gives an empty text and queues nothing.
    const size_t point = transaction.productIdentifier.rfind('.');
    const std::string sellIdText =
        point == std::string::npos ? std::string() : transaction.productIdentifier.substr(point + 1);
    // Only state 1, set by StoreRestoreMTXItems, lets a restored transaction through; the rest are
    // logged and finished.
    if (restoreState != 1) {
        PRINT_LOG("Ignoring transaction restore request: " + transaction.identifier + ", sellID: " + sellIdText);
    } else if (!sellIdText.empty()) {
        PRINT_LOG("Restoring Transaction: " + transaction.identifier + ", sellID: " + sellIdText);
        MTXProduct* product = nullptr;
        if (std::map<std::string, MTXProduct>* list = ZorbStore().mtxProdsList()) {
            const auto found = list->find(sellIdText);
            if (found != list->end())
                product = &found->second;
        }
        // In the space check a negative pack size is raised to 0 before the cast; -1 as an
        // unsigned number would be larger than any free space and refuse the item.
        if (!product) {
            PRINT_LOG("Product " + sellIdText + " not found.  Unable to restore.");
        } else if (CountedFreeSpace(ZorbWire().getFreeSpace()) < uint64_t(std::max(product->m_iPackSize, 0))) {
            PRINT_LOG("Insufficient space - unable to restore: " + sellIdText);
            // Leaving state 1 makes the remaining transactions of this restore ignored, so the
            // game hears of the missing space once and not for each item.
            restoreState = 3;
            returnError(Event_RestoreItemsError, kRestoreNoSpace);
        } else {
            MTXTransaction record;
            record.itemSellId = product->m_iSellId;
            record.transactionId = transaction.identifier;
            record.receipt = ReceiptText(transaction.receipt);
            updateTransactionRecord(record);
            RequestEngine::Get().iItemSellId = product->m_iSellId;
            contentRequestSettings().currency = product->m_LocalCurrency;
            // Counted as the request is queued, so the finished callback can tell a restore that
            // found nothing from one with answers still to come.
            ++CoreController::Get().iTotalRestoredItems;
            const Value parameters = RecordParameters(*product, true);
            CoreController::Get().addState(MTX_STATE_RESTOREITEMS, requestId, &parameters);
        }
    }
    PaymentQueue().FinishTransaction(transaction.identifier);
}

void StoreTransObserver::paymentQueueRestoreCompletedTransactionsFinished()
{
    if (StoreIgnoredInBackground())
        return;
    CoreController& controller = CoreController::Get();
    PRINT_LOG("Restoring Finished - Total Restored Items: " + std::to_string(controller.iTotalRestoredItems));
    if (isRestoreAborted()) {
        returnError(Event_RestoreItemsError, kRestoreAborted);
        return;
    }
    // With nothing queued no answer will follow, so an empty list ends the game's wait here. With
    // items queued this callback stays silent.
    if (controller.iTotalRestoredItems == 0)
        MTX_Events_Send(Event_RestoreItemsDone, requestId, Value::MakeArray());
    // Back to idle: a restored transaction that arrives outside a restore is then ignored.
    restoreState = 0;
}

void StoreTransObserver::paymentQueueRestoreCompletedTransactionsFailed(int errorCode)
{
    if (StoreIgnoredInBackground())
        return;
    PRINT_LOG("Restore Error: " + std::to_string(errorCode));
    static const char* const kNames[] = {"Unknown", "Client Invalid", "Payment Canceled", "Payment Invalid",
                                         "Payment Not Allowed"};
    if (errorCode >= 0 && errorCode <= 4)
        PRINT_LOG(std::string("Restore Error: ") + kNames[errorCode]);
    // Only a cancelled restore counts as aborted here; "not allowed" is a failure, unlike in
    // failedTransaction.
    returnError(Event_RestoreItemsError, errorCode == kPaymentCancelled ? kRestoreAborted : kRestoreFailed);
    restoreState = 0;
}

// Keeps one record for each sell id; a newer one replaces the older whole.
void StoreTransObserver::updateTransactionRecord(const MTXTransaction& record)
{
    transactions[record.itemSellId] = record;
}

// Null when the item has no record. The pointer is into the map: adding other items leaves it
// valid, but an update of the same item changes what it shows.
const MTXTransaction* StoreTransObserver::getTransactionRecord(int sellId) const
{
    const auto found = transactions.find(sellId);
    return found != transactions.end() ? &found->second : nullptr;
}

// Returns the request id on every path; success or failure comes later as an event carrying that
// id. The early errors use the delayed sender, because the caller learns the id only when this
// function returns.
int StorePurchaseMTXItem(int sellId)
{
    CheckMTXController();
    const int id = CoreController::Get().getNextRequestId();
    if (!ZorbStore().IsStoreAvailable()) {
        PRINT_LOG("Warning!!!!!!VN MTX Store requires iPhone OS3.0 or later.");
        MTX_Events_Send_Delayed(Event_PurchaseItemError, id, ResultCodeData(sellId, kStoreNotUsable), true);
        return id;
    }
    // Set before any step that can fail, as returnError and the Purchased event read the sell id
    // from here.
    RequestEngine::Get().iItemSellId = sellId;
    StoreTransObserver& observer = StoreTransObserver::Get();
    const MTXProduct* product = CatalogueProductOf(sellId);
    if (!product) {
        // The caller's wait ends: no product, no payment.
        MTX_Events_Send_Delayed(Event_PurchaseItemError, id, ResultCodeData(sellId, kPaymentFailed), true);
        return id;
    }
    PRINT_LOG("Purchasing Item: Product Identifier: " + product->m_ProdIdentifier);
    const Value parameters = RecordParameters(*product, false);
    // A free item skips the App Store and goes straight to recording. An existing record is copied
    // to keep its other fields, but its transaction id and receipt are emptied so that those of an
    // earlier transaction are not kept for this one.
    if (product->m_bFreeItem) {
        MTXTransaction record;
        if (const MTXTransaction* existing = observer.getTransactionRecord(sellId))
            record = *existing;
        record.itemSellId = sellId;
        record.transactionId.clear();
        record.receipt.clear();
        observer.updateTransactionRecord(record);
        CoreController::Get().addState(MTX_STATE_RECORDPURCHASE, id, &parameters);
        return id;
    }
    // Both are set before the product request, whose answer or time-out reports under requestId.
    // State 1 also replaces a 2 left by an earlier purchase, which would abort this one.
    observer.purchaseState = 1;
    observer.requestId = id;
    observer.getProductForPurchase(product->m_ProdIdentifier);
    return id;
}

// Ends in Event_RestoreItemsDone even when no restore starts, but with different data: an empty
// dictionary when the store is not available, an empty Value when nothing was ever paid for. A
// restore that finds nothing sends an empty array.
int StoreRestoreMTXItems()
{
    CheckMTXController();
    const int id = CoreController::Get().getNextRequestId();
    if (!ZorbStore().IsStoreAvailable()) {
        PRINT_LOG("Warning!!!!!!VN MTX Store requires iPhone OS3.0 or later.");
        MTX_Events_Send_Delayed(Event_RestoreItemsDone, id, Value::MakeDictionary(), true);
        return id;
    }
    // Cleared before the restore starts, since a count left from the last one would keep the
    // finished callback from reporting an empty result.
    CoreController::Get().iTotalRestoredItems = 0;
    if (!HasPaidMTXItems()) {
        MTX_Events_Send_Delayed(Event_RestoreItemsDone, id, Value(), true);
        return id;
    }
    StoreTransObserver& observer = StoreTransObserver::Get();
    // Must come before the queue is asked: a transaction delivered in any other state is finished
    // without being recorded.
    observer.restoreState = 1;
    observer.requestId = id;
    PaymentQueue().RestoreCompletedTransactions();
    return id;
}

} // namespace zorb

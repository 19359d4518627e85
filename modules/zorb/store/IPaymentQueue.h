// The App Store as the SDK store sees it: products requests answered with
// each known product's price data (and the identifiers it does not know),
// payments and restores whose transactions reach the observers, and the
// finishing of a transaction once its purchase is recorded. Every answer
// comes on the main thread, never within the call that asked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zorb {

// One product the App Store lists.
struct PaymentProduct {
    std::string identifier;
    double price = 0;
    std::string localizedTitle;
    std::string localizedDescription;
    // The price locale's currency code and symbol.
    std::string currencyCode;
    std::string currencySymbol;
    // The price in the price locale's currency format.
    std::string formattedPrice;
};

// Where a transaction stands.
enum class TransactionState { Purchasing, Purchased, Failed, Restored };

// The error codes of a failed payment or restore.
enum PaymentError { kPaymentUnknown = 0, kClientInvalid = 1, kPaymentCancelled = 2, kPaymentInvalid = 3,
                    kPaymentNotAllowed = 4 };

struct PaymentTransaction {
    TransactionState state = TransactionState::Purchasing;
    std::string identifier;
    std::string productIdentifier;
    std::vector<uint8_t> receipt;
    // One of PaymentError when failed.
    int errorCode = kPaymentUnknown;
};

class IPaymentObserver {
public:
    virtual ~IPaymentObserver() = default;
    virtual void paymentQueueUpdatedTransactions(const std::vector<PaymentTransaction>& transactions) = 0;
    virtual void paymentQueueRestoreCompletedTransactionsFinished() = 0;
    virtual void paymentQueueRestoreCompletedTransactionsFailed(int errorCode) = 0;
};

// The receipt as text: lowercase hexadecimal in groups of four bytes
// separated by blanks, in angle brackets ("<0a1b2c3d 4e>").
std::string ReceiptText(const std::vector<uint8_t>& receipt);

class IPaymentQueue {
public:
    virtual ~IPaymentQueue() = default;
    using ProductsAnswer =
        std::function<void(const std::vector<PaymentProduct>& products, const std::vector<std::string>& invalid)>;
    // Asks for the listed identifiers; `answer` runs once, later, on the
    // main thread (or never, when the App Store holds the request).
    virtual void RequestProducts(const std::vector<std::string>& identifiers, ProductsAnswer answer) = 0;

    // An observer hears every transaction from then on; a purchased one the
    // queue still holds unfinished is delivered to it again, later.
    virtual void AddObserver(IPaymentObserver* observer) = 0;
    virtual void RemoveObserver(IPaymentObserver* observer) = 0;
    // A payment for the product: its transactions reach the observers.
    virtual void AddPayment(const std::string& productIdentifier) = 0;
    // The transaction is done with: it is not delivered again.
    virtual void FinishTransaction(const std::string& transactionIdentifier) = 0;
    // Each completed purchase that can be restored arrives as a restored
    // transaction, then the finished (or failed) report.
    virtual void RestoreCompletedTransactions() = 0;
};

// The installed App Store; null restores the local one.
IPaymentQueue& PaymentQueue();
void SetPaymentQueue(IPaymentQueue* queue);

} // namespace zorb

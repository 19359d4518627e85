// The App Store of this platform: a local one configured by the store's
// "products.json" (published with the game), whose products carry their
// prices, currency and localized texts and the outcome of their payments.
// Its purchased transactions are kept in a file of the run's Documents
// until they are finished, and afterwards for restores. Main thread only.
#pragma once

#include "zorb/store/IPaymentQueue.h"

#include <map>
#include <string>
#include <vector>

namespace zorb {

class LocalPaymentQueue : public IPaymentQueue {
public:
    // The folder of "products.json", as a path of the engine's file
    // namespace.
    static constexpr const char* kDefaultFolder = "/published/server/store";

    static LocalPaymentQueue& Get();

    // What a payment of a product ends in: "purchased" (unless configured
    // otherwise), "cancelled", "not allowed", "invalid", "unknown", or
    // "held" (no answer until ReleaseHeldPayments). The run's property
    // "StoreOutcome" overrides every product's; "StoreGrant" "0" reads as
    // "cancelled".
    static constexpr const char* kOutcomeProperty = "StoreOutcome";
    // The file of the kept transactions in the run's Documents.
    static constexpr const char* kTransactionsKey = "localappstore_transactions";

    void RequestProducts(const std::vector<std::string>& identifiers, ProductsAnswer answer) override;
    void AddObserver(IPaymentObserver* observer) override;
    void RemoveObserver(IPaymentObserver* observer) override;
    void AddPayment(const std::string& productIdentifier) override;
    void FinishTransaction(const std::string& transactionIdentifier) override;
    void RestoreCompletedTransactions() override;

    // Purchases the held payments; how many there were.
    int ReleaseHeldPayments();

    void SetFolder(std::string folder);

private:
    struct Kept {
        std::string identifier;
        std::string productIdentifier;
        std::string receipt;
        bool finished = false;
    };

    std::string OutcomeOf(const std::string& productIdentifier);
    void Purchase(const std::string& productIdentifier);
    void Deliver(std::vector<PaymentTransaction> transactions);
    std::vector<Kept> LoadKept();
    void SaveKept(const std::vector<Kept>& kept);
    static PaymentTransaction TransactionOf(const Kept& kept, TransactionState state);

    // Reads the file when it has not been read since the folder was set; a
    // missing or damaged file lists no products (logged).
    const std::map<std::string, PaymentProduct>& Products();

    std::string m_Folder = kDefaultFolder;
    bool m_Read = false;
    std::map<std::string, PaymentProduct> m_Products;
    // The products' configured outcomes, and those that can be restored.
    std::map<std::string, std::string> m_Outcomes;
    std::map<std::string, bool> m_Restorable;
    std::vector<IPaymentObserver*> m_Observers;
    std::vector<std::string> m_Held;
};

// The product identifier of a sell id: the configured prefix
// ("StoreProductPrefix", "com.zebtown.store" unless set), a point, the id.
std::string ProductIdentifierOf(int sellId);

} // namespace zorb

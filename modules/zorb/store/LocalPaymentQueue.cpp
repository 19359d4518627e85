/*
 * Plays the App Store from a products.json in a chosen folder and keeps every purchase as JSON in
 * the preferences. The catalogue is read on first use and also fills the outcome and restorable
 * maps, so methods that consult those maps directly call Products() first. A successful payment is
 * recorded, then reported; finishing it later marks the record, which ends its redelivery to new
 * observers and makes it a candidate for restores. Answers and reports all go through a zero-delay
 * timer on the main thread queue, so none arrives inside the call that caused it.
 */
#include "zorb/store/LocalPaymentQueue.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/Preferences.h"
#include "zorb/core/Value.h"
#include "zorb/core/ValueJson.h"

#include "qf/IInputStream.h"
#include "qf/MainThreadQueue.h"
#include "qf/VFS.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <memory>
#include <optional>

namespace zorb {

namespace {

// Not owned: whoever installs a queue keeps it alive while it is installed. Null selects the local
// queue.
std::atomic<IPaymentQueue*> s_Queue {nullptr};

// A catalogue beyond this is not a small local configuration.
constexpr size_t kLargestProductsFile = size_t(8) << 20;
constexpr const char* kDefaultPrefix = "com.zebtown.store";

// Gives nothing when there is no file system, the file does not open or it is too large; an empty
// file gives an empty string.
std::optional<std::string> ReadFile(const std::string& path)
{
    qf::VFS* vfs = qf::VFS::GetVFS();
    if (!vfs)
        return std::nullopt;
    std::unique_ptr<qf::IInputStream> stream = vfs->OpenInputStream(qf::CString(path.c_str()));
    if (!stream)
        return std::nullopt;
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const int read = stream->Read(buffer, int(sizeof(buffer)));
        if (read <= 0)
            break;
        bytes.append(buffer, size_t(read));
        // Tested after each chunk, so at most one 16384-byte buffer beyond the limit is ever held.
        if (bytes.size() > kLargestProductsFile)
            return std::nullopt;
    }
    return bytes;
}

// The words accepted both in the catalogue's "outcome" and in the property that overrides it.
constexpr const char* kOutcomes[] = {"purchased", "cancelled", "not allowed", "invalid", "unknown", "held"};

bool IsOutcome(const std::string& kind)
{
    return std::find(std::begin(kOutcomes), std::end(kOutcomes), kind) != std::end(kOutcomes);
}

// Reached only for payments that fail; "unknown" has no branch of its own and takes the final
// return.
int ErrorCodeOf(const std::string& outcome)
{
    if (outcome == "cancelled")
        return kPaymentCancelled;
    if (outcome == "not allowed")
        return kPaymentNotAllowed;
    if (outcome == "invalid")
        return kPaymentInvalid;
    return kPaymentUnknown;
}

} // namespace

std::string ReceiptText(const std::vector<uint8_t>& receipt)
{
    std::string text = "<";
    // The blank goes before bytes 4, 8 and so on, so none leads or trails: four bytes make one
    // group, and an empty receipt gives "<>".
    for (size_t i = 0; i < receipt.size(); ++i) {
        if (i && i % 4 == 0)
            text += ' ';
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", receipt[i]);
        text += digits;
    }
    return text + ">";
}

IPaymentQueue& PaymentQueue()
{
    IPaymentQueue* queue = s_Queue.load();
    return queue ? *queue : LocalPaymentQueue::Get();
}

void SetPaymentQueue(IPaymentQueue* queue)
{
    s_Queue = queue;
}

// With the property set to "a.b", sellId 42 becomes "a.b.42". Catalogue entries get their
// identifiers here too, so a changed prefix does not reach products already read.
std::string ProductIdentifierOf(int sellId)
{
    std::string prefix = ApplicationProperty("StoreProductPrefix");
    if (prefix.empty())
        prefix = kDefaultPrefix;
    return prefix + "." + std::to_string(sellId);
}

LocalPaymentQueue& LocalPaymentQueue::Get()
{
    // Never deleted, so timers that captured `this` still find it alive.
    static LocalPaymentQueue* queue = new LocalPaymentQueue;
    return *queue;
}

// Forgets the old catalogue so the next Products() reads the new folder. Observers, held payments
// and recorded transactions stay.
void LocalPaymentQueue::SetFolder(std::string folder)
{
    m_Folder = std::move(folder);
    m_Read = false;
    m_Products.clear();
    m_Outcomes.clear();
    m_Restorable.clear();
}

const std::map<std::string, PaymentProduct>& LocalPaymentQueue::Products()
{
    if (m_Read)
        return m_Products;
    // Set before the attempt, so a missing or broken catalogue is not tried again until SetFolder.
    m_Read = true;
    const std::optional<std::string> text = ReadFile(m_Folder + "/products.json");
    Value root;
    const Value* list = nullptr;
    if (text && ParseJson(*text, root))
        list = root.Find("products");
    if (!list || !list->IsArray()) {
        PRINT_LOG("The local App Store lists no products: no catalogue at " + m_Folder);
        return m_Products;
    }
    for (const Value& entry : list->Elements()) {
        const int sellId = IntOf(entry.Find("sellId"));
        if (sellId <= 0)
            continue;
        PaymentProduct product;
        product.identifier = ProductIdentifierOf(sellId);
        // A missing, non-numeric or non-finite price leaves the default of 0.
        if (const Value* price = entry.Find("price"); price && price->IsNumber() && std::isfinite(price->AsNumber()))
            product.price = price->AsNumber();
        product.localizedTitle = entry.TextOf("title");
        product.localizedDescription = entry.TextOf("description");
        product.currencyCode = entry.TextOf("localCurrency");
        product.currencySymbol = entry.TextOf("currencySymbol");
        product.formattedPrice = entry.TextOf("localizedPrice");
        const std::string outcome = entry.TextOf("outcome");
        // A missing or unrecognised outcome counts as "purchased".
        m_Outcomes[product.identifier] = IsOutcome(outcome) ? outcome : "purchased";
        // What is spent cannot be restored.
        const Value* consumable = entry.Find("consumable");
        m_Restorable[product.identifier] = !(consumable && consumable->AsBool());
        // When a sellId is listed twice, emplace keeps the first product, while the outcome and
        // restorable flag come from the last entry.
        m_Products.emplace(product.identifier, std::move(product));
    }
    return m_Products;
}

void LocalPaymentQueue::RequestProducts(const std::vector<std::string>& identifiers, ProductsAnswer answer)
{
    // The split is worked out now and captured by value, so a SetFolder before the timer fires
    // does not alter the answer. Both lists keep the order asked for.
    std::vector<PaymentProduct> found;
    std::vector<std::string> invalid;
    const std::map<std::string, PaymentProduct>& products = Products();
    for (const std::string& identifier : identifiers) {
        const auto product = products.find(identifier);
        if (product != products.end())
            found.push_back(product->second);
        else
            invalid.push_back(identifier);
    }
    qf::MainThreadQueue::Get().AddTimer(0, false, [answer = std::move(answer), found = std::move(found),
                                                   invalid = std::move(invalid)] { answer(found, invalid); });
}

void LocalPaymentQueue::AddObserver(IPaymentObserver* observer)
{
    // A second registration stops here, so it neither doubles the reports nor triggers another
    // redelivery.
    if (!observer || std::find(m_Observers.begin(), m_Observers.end(), observer) != m_Observers.end())
        return;
    m_Observers.push_back(observer);
    // A purchase that was paid but never finished is delivered again, so a
    // purchase the service did not confirm before the run ended is not lost.
    std::vector<PaymentTransaction> unfinished;
    for (const Kept& kept : LoadKept())
        if (!kept.finished)
            unfinished.push_back(TransactionOf(kept, TransactionState::Purchased));
    if (unfinished.empty())
        return;
    qf::MainThreadQueue::Get().AddTimer(0, false, [this, observer, unfinished = std::move(unfinished)] {
        // The observer may have been removed since the timer was set; its pointer is used only if
        // still registered.
        if (std::find(m_Observers.begin(), m_Observers.end(), observer) != m_Observers.end())
            observer->paymentQueueUpdatedTransactions(unfinished);
    });
}

void LocalPaymentQueue::RemoveObserver(IPaymentObserver* observer)
{
    m_Observers.erase(std::remove(m_Observers.begin(), m_Observers.end(), observer), m_Observers.end());
}

// The first match wins: the forced outcome, then StoreGrant "0", then the catalogue. A forced
// "held" therefore beats StoreGrant "0", and a forced word not in kOutcomes is ignored.
std::string LocalPaymentQueue::OutcomeOf(const std::string& productIdentifier)
{
    const std::string forced = ApplicationProperty(kOutcomeProperty);
    if (IsOutcome(forced))
        return forced;
    if (ApplicationProperty("StoreGrant") == "0")
        return "cancelled";
    const auto outcome = m_Outcomes.find(productIdentifier);
    return outcome != m_Outcomes.end() ? outcome->second : "purchased";
}

void LocalPaymentQueue::AddPayment(const std::string& productIdentifier)
{
    Products();
    PaymentTransaction purchasing;
    purchasing.productIdentifier = productIdentifier;
    std::vector<PaymentTransaction> report {purchasing};
    // A product outside the catalogue is "invalid" even when an outcome is forced.
    const std::string outcome = m_Products.count(productIdentifier) ? OutcomeOf(productIdentifier) : "invalid";
    if (outcome == "held") {
        PRINT_LOG("The local App Store holds the payment of " + productIdentifier);
        // Held payments live in memory only; nothing is recorded until ReleaseHeldPayments.
        m_Held.push_back(productIdentifier);
        Deliver(std::move(report));
        return;
    }
    if (outcome != "purchased") {
        PaymentTransaction failed = purchasing;
        failed.state = TransactionState::Failed;
        failed.errorCode = ErrorCodeOf(outcome);
        // The failure travels in the same batch as the purchasing report, whereas a purchase
        // follows in a delivery of its own.
        report.push_back(std::move(failed));
        Deliver(std::move(report));
        return;
    }
    Deliver(std::move(report));
    Purchase(productIdentifier);
}

int LocalPaymentQueue::ReleaseHeldPayments()
{
    // Emptied before the purchases run, so a second call releases nothing and returns 0.
    std::vector<std::string> held;
    held.swap(m_Held);
    for (const std::string& productIdentifier : held)
        Purchase(productIdentifier);
    return int(held.size());
}

void LocalPaymentQueue::Purchase(const std::string& productIdentifier)
{
    std::vector<Kept> kept = LoadKept();
    Kept bought;
    // Finished entries stay in the list and count too: with two kept, the next is "local-3".
    bought.identifier = "local-" + std::to_string(kept.size() + 1);
    bought.productIdentifier = productIdentifier;
    bought.receipt = "zebtown local receipt\nproduct " + productIdentifier + "\ntransaction " + bought.identifier + "\n";
    kept.push_back(bought);
    // Kept before it is reported: a run that ends now still has it.
    SaveKept(kept);
    Deliver({TransactionOf(bought, TransactionState::Purchased)});
}

void LocalPaymentQueue::FinishTransaction(const std::string& transactionIdentifier)
{
    std::vector<Kept> kept = LoadKept();
    bool changed = false;
    for (Kept& entry : kept)
        if (entry.identifier == transactionIdentifier && !entry.finished)
            entry.finished = changed = true;
    // An unknown or already finished identifier causes no write.
    if (changed)
        SaveKept(kept);
}

void LocalPaymentQueue::RestoreCompletedTransactions()
{
    Products();
    std::vector<PaymentTransaction> restored;
    for (const Kept& kept : LoadKept()) {
        const auto restorable = m_Restorable.find(kept.productIdentifier);
        // Unfinished purchases are left to the redelivery in AddObserver. A product no longer in
        // the catalogue is not restored either.
        if (kept.finished && restorable != m_Restorable.end() && restorable->second)
            restored.push_back(TransactionOf(kept, TransactionState::Restored));
    }
    qf::MainThreadQueue::Get().AddTimer(0, false, [this, restored = std::move(restored)] {
        // Copied because an observer may add or remove observers while it is being called, which
        // would upset a loop over m_Observers.
        const std::vector<IPaymentObserver*> observers = m_Observers;
        for (IPaymentObserver* observer : observers) {
            // With nothing to restore, observers hear only the finished report.
            if (!restored.empty())
                observer->paymentQueueUpdatedTransactions(restored);
            observer->paymentQueueRestoreCompletedTransactionsFinished();
        }
    });
}

void LocalPaymentQueue::Deliver(std::vector<PaymentTransaction> transactions)
{
    qf::MainThreadQueue::Get().AddTimer(0, false, [this, transactions = std::move(transactions)] {
        // Read when the timer fires, so an observer registered after the report was queued still
        // hears it.
        const std::vector<IPaymentObserver*> observers = m_Observers;
        for (IPaymentObserver* observer : observers)
            observer->paymentQueueUpdatedTransactions(transactions);
    });
}

// The caller supplies the state, as a record only knows whether it is finished.
PaymentTransaction LocalPaymentQueue::TransactionOf(const Kept& kept, TransactionState state)
{
    PaymentTransaction transaction;
    transaction.state = state;
    transaction.identifier = kept.identifier;
    transaction.productIdentifier = kept.productIdentifier;
    transaction.receipt.assign(kept.receipt.begin(), kept.receipt.end());
    return transaction;
}

// Read afresh on each call, with no copy held in memory. Missing, unparsable or non-array data
// gives an empty list.
std::vector<LocalPaymentQueue::Kept> LocalPaymentQueue::LoadKept()
{
    std::vector<Kept> kept;
    const std::optional<std::vector<uint8_t>> bytes = LoadPreferences(kTransactionsKey, false);
    Value root;
    if (!bytes || !ParseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), root) ||
        !root.IsArray())
        return kept;
    for (const Value& entry : root.Elements()) {
        Kept one;
        one.identifier = entry.TextOf("identifier");
        one.productIdentifier = entry.TextOf("productIdentifier");
        one.receipt = entry.TextOf("receipt");
        const Value* finished = entry.Find("finished");
        // A record without the flag counts as unfinished and so is delivered again.
        one.finished = finished && finished->AsBool();
        // A damaged entry names no transaction to deliver.
        if (!one.identifier.empty() && !one.productIdentifier.empty())
            kept.push_back(std::move(one));
    }
    return kept;
}

// Rewrites the whole list, so callers pass everything LoadKept gave them plus their change. A
// failed write is only logged, and Purchase still reports its transaction.
void LocalPaymentQueue::SaveKept(const std::vector<Kept>& kept)
{
    Value root = Value::MakeArray();
    for (const Kept& one : kept) {
        Value entry = Value::MakeDictionary();
        entry.SetText("identifier", one.identifier);
        entry.SetText("productIdentifier", one.productIdentifier);
        entry.SetText("receipt", one.receipt);
        entry.Set("finished", Value::MakeBool(one.finished));
        root.Append(std::move(entry));
    }
    const std::string text = ToJson(root);
    if (!SavePreferences(std::vector<uint8_t>(text.begin(), text.end()), kTransactionsKey, false, false))
        PRINT_LOG("The local App Store could not keep its transactions");
}

} // namespace zorb

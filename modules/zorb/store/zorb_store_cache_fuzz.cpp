// Any bytes as what the SDK store reads back from disc: a stored catalogue's
// records, the catalogue cache "mtxprods" through its one reader, the lists
// and its writer, the panel's page copy "cachedPage", and the local App
// Store's kept transactions. What reads is stored and read back the same,
// the lists hold catalogue products only, and a finished transaction is
// never delivered again; never a crash.
#include "zorb/core/Preferences.h"
#include "zorb/core/Value.h"
#include "zorb/core/ValueArchive.h"
#include "zorb/store/LocalPaymentQueue.h"
#include "zorb/store/MTXCatalogue.h"
#include "zorb/store/MTXRecords.h"
#include "zorb/store/MTXStore.h"
#include "zorb/store/MoreGamesPanel.h"

#include "qf/MainThreadQueue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zorb_store_cache_fuzz {

// The process's Documents and Caches, removed when the process ends.
class Folder {
public:
    Folder()
    {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/zt-store-cache-XXXXXX";
        // The six X are replaced in place, so the pattern holds the real folder name afterwards.
        // Without a folder no check can run, so the process aborts.
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_Root = pattern;
        std::filesystem::create_directories(m_Root + "/Documents");
        std::filesystem::create_directories(m_Root + "/Caches");
    }
    ~Folder()
    {
        // The overload with an error code does not throw, and a destructor must not let an
        // exception out.
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }
    const std::string& Root() const { return m_Root; }

private:
    std::string m_Root;
};

void Write(const std::string& path, const uint8_t* data, size_t size)
{
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before a reader opens it. Truncating removes what a longer earlier input left behind.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   std::streamsize(size));
}

// The same value is tried both as a product and as a category. One that does not decode is no
// failure, but one that does has to keep the compared fields after being encoded and decoded
// again.
void CheckRecords(const zorb::Value& entry)
{
    zorb::MTXProduct product;
    if (zorb::DecodeMTXProduct(entry, product)) {
        (void)zorb::DescribeMTXProduct(product);
        zorb::MTXProduct again;
        if (!zorb::DecodeMTXProduct(zorb::EncodeMTXProduct(product), again) || again.m_iSellId != product.m_iSellId ||
            again.m_Title != product.m_Title || again.m_BinPack != product.m_BinPack)
            __builtin_trap();
    }
    zorb::MTXCategory category;
    if (zorb::DecodeMTXCategory(entry, category)) {
        zorb::MTXCategory again;
        if (!zorb::DecodeMTXCategory(zorb::EncodeMTXCategory(category), again) ||
            again.m_iCategoryId != category.m_iCategoryId || again.m_RegImgData != category.m_RegImgData)
            __builtin_trap();
    }
}

// A catalogue without a list counts as 0, the same as an empty one.
size_t CatalogueSize()
{
    const auto& list = zorb::mtxCatalogue().mtxProdsList;
    return list ? list->size() : 0;
}

void CheckCatalogueCache(const std::string& documents, const uint8_t* data, size_t size)
{
    Write(documents + "/" + zorb::kProductsCacheKey, data, size);
    // The reset before loading makes the count below come from this input's file alone.
    zorb::ResetMTXCatalogue();
    zorb::LoadProductsData();
    const size_t loaded = CatalogueSize();
    zorb::MTXStore& store = zorb::MTXStore::Get();
    // The order is never cached: the lists take the loaded products in the
    // order of their keys, as a catalogue answer would have given them.
    if (const auto* list = store.mtxProdsList())
        for (const auto& [sellId, product] : *list)
            zorb::mtxCatalogue().prodSellIds.push_back(sellId);
    // The kind is the index into this table, so the kinds must stay within 0 to 3, and a further
    // one needs its own entry here.
    static const char* const kCategories[] = {"1", "", "", "new"};
    for (int kind = zorb::kItemsByCategory; kind <= zorb::kItemsNewest; ++kind) {
        zorb::mtxCatalogue().m_iItemsReturnState = kind;
        zorb::mtxCatalogue().categoryName = kCategories[kind];
        store.FilterAndSendItems(9);
        for (const zorb::MTXProduct& product : store.ResultProdsList())
            if (!store.mtxProdsList() || !store.mtxProdsList()->count(std::to_string(product.m_iSellId)))
                __builtin_trap();
    }
    // If nothing is saved there is nothing to compare. Otherwise the memory is cleared first, so
    // that the second count can come only from the file just written.
    if (zorb::SaveProductsData()) {
        zorb::ResetMTXCatalogue();
        zorb::LoadProductsData();
        if (CatalogueSize() != loaded)
            __builtin_trap();
    }
    // The catalogue is shared by the whole process, so it is emptied for the inputs that follow.
    zorb::ResetMTXCatalogue();
}

void CheckPageCopy(const std::string& caches, const uint8_t* data, size_t size)
{
    Write(caches + "/cachedPage", data, size);
    zorb::ResetMoreGamesPanel();
    zorb::MTXPVQ_StartUp();
    // The page is copied out before the reset below, to be compared with what the panel reads back
    // from its own saved file. Bytes that give no page end the check here.
    const std::optional<std::string> page = zorb::MTXPVQ_CachedPage();
    if (page) {
        zorb::MTXPVQ_SaveData();
        zorb::ResetMoreGamesPanel();
        zorb::MTXPVQ_StartUp();
        if (zorb::MTXPVQ_CachedPage() != page)
            __builtin_trap();
    }
    zorb::ResetMoreGamesPanel();
}

// Hears what the local App Store delivers.
class Observer : public zorb::IPaymentObserver {
public:
    std::vector<zorb::PaymentTransaction> delivered;
    void paymentQueueUpdatedTransactions(const std::vector<zorb::PaymentTransaction>& transactions) override
    {
        // Deliveries are appended, as the queue may call more than once during a pump.
        delivered.insert(delivered.end(), transactions.begin(), transactions.end());
    }
    void paymentQueueRestoreCompletedTransactionsFinished() override {}
    void paymentQueueRestoreCompletedTransactionsFailed(int) override {}
};

void CheckKeptTransactions(const std::string& documents, const uint8_t* data, size_t size)
{
    Write(documents + "/" + zorb::LocalPaymentQueue::kTransactionsKey, data, size);
    zorb::LocalPaymentQueue& queue = zorb::LocalPaymentQueue::Get();
    Observer first;
    queue.AddObserver(&first);
    queue.RestoreCompletedTransactions();
    // Deliveries arrive through the main thread's queue, so the observer's list is read only after
    // this pump.
    qf::MainThreadQueue::Get().Pump();
    for (const zorb::PaymentTransaction& transaction : first.delivered) {
        if (transaction.identifier.empty() || transaction.productIdentifier.empty())
            __builtin_trap();
        queue.FinishTransaction(transaction.identifier);
    }
    // The observer lives on the stack, so it has to leave the queue before this function returns.
    // Removing it here also leaves the second observer to hear alone.
    queue.RemoveObserver(&first);
    Observer second;
    queue.AddObserver(&second);
    // No restore is asked for this time, so the second observer hears only what the queue delivers
    // by itself. Each transaction heard before has been finished, so a purchased one turning up
    // here is a failure.
    qf::MainThreadQueue::Get().Pump();
    queue.RemoveObserver(&second);
    for (const zorb::PaymentTransaction& transaction : second.delivered)
        if (transaction.state == zorb::TransactionState::Purchased)
            __builtin_trap();
}

} // namespace zorb_store_cache_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace cache = zorb_store_cache_fuzz;
    // The folder is made at the first input and serves all later ones, so each check writes its
    // own file anew.
    static const cache::Folder s_Folder;
    qf::MainThreadQueue::Get().SetMainThreadIfUnset();
    const std::string documents = s_Folder.Root() + "/Documents";
    const std::string caches = s_Folder.Root() + "/Caches";
    zorb::SetPreferenceFolders(documents, caches);

    zorb::Value root;
    // The input is read as an archive first, and the records are looked for in the root, in its
    // elements and in the entries of those. The checks after this block take the raw bytes whether
    // or not they decoded.
    if (zorb::UnarchiveValue(data, size, root)) {
        cache::CheckRecords(root);
        for (const zorb::Value& entry : root.Elements()) {
            cache::CheckRecords(entry);
            for (const auto& [key, value] : entry.Entries())
                cache::CheckRecords(value);
        }
    }
    cache::CheckCatalogueCache(documents, data, size);
    cache::CheckPageCopy(caches, data, size);
    cache::CheckKeptTransactions(documents, data, size);
    // Work still queued runs now, so that it cannot reach into the next input.
    qf::MainThreadQueue::Get().Pump();
    return 0;
}

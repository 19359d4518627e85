// The SDK store and more-games panel as the core calls them. The SDK store
// fills it; until then a local store configured by a file stands in: the
// products and their packs of "products.json" in its folder, purchases
// granted unless the property "StoreGrant" is "0", restores from the
// purchases kept in the SDK's Documents folder. The panel calls do nothing.
#pragma once

#include "zorb/core/Value.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zorb {

class ISocialInfo;

// A catalogue product.
struct MTXProduct {
    int m_iSellId = 0;
    double m_dItemPrice = 0;
    int m_iPackSize = 0;
    bool m_bGranted = false;
    bool m_bFreeItem = false;
    bool m_bDownlodable = false;
    bool m_bItemNew = false;
    bool m_bConsumable = false;
    std::string m_Title;
    std::string m_Desc;
    std::string m_Version;
    std::string m_ProdIdentifier;
    std::string m_Category;
    std::string m_LocalCurrency;
    std::string m_LocalizedPrice;
    std::string m_CurrencySymbol;
    std::string m_BinPackURL;
    Value::Bytes m_BinPack;
    // Seconds since 1970, UTC.
    double m_ReleaseDate = 0;
    // Spare text: copied with the product, never stored.
    std::string m_Dummy;
};

// A product as a catalogue answer carries it, and back: a dictionary under
// the field names ("m_iSellId", ..., "m_BinPack" as data). Missing or
// mistyped fields read as their defaults.
Value MTXProductToValue(const MTXProduct& product);
MTXProduct MTXProductFromValue(const Value& value);

// The store's transaction observer as the request engine sees it: the
// request it works for, its restore and purchase states (2 when ended by a
// cancellation) and whether the player aborted the restore.
// One transaction as the purchase's record request reports it.
struct MTXTransaction {
    int itemSellId = 0;
    std::string transactionId;
    std::string receipt;
};

struct MTXTransObserver {
    // By the item's sell id.
    std::map<int, MTXTransaction> transactions;
    int requestId = -1;
    int restoreState = 0;
    int purchaseState = 0;
    bool restoreAborted = false;
};

class IZorbStore {
public:
    virtual ~IZorbStore() = default;
    // Null while no transaction observer exists: the SDK store gives its
    // own, the local store has none.
    virtual MTXTransObserver* GetTransObserver() { return nullptr; }
    // Sell id text to product; null while no list exists.
    virtual std::map<std::string, MTXProduct>* mtxProdsList() = 0;
    // Loads the stored product data ("mtxprods").
    virtual void LoadProductsData() = 0;
    // Writes it back; a store that keeps none writes nothing.
    virtual void SaveProductsData() {}
    virtual void MTXStore_Pause() = 0;
    virtual void MTXStore_Resume() = 0;
    // The store screens' side of the app going to the background and coming
    // back.
    virtual void MTXStore_EnterForeground() {}
    virtual void MTXStore_EnterBackground() {}
    // The purchases the App Store reported while the app was away, recorded
    // on its return.
    virtual void processUnfinishedTransactions() {}
    // Starts the more-games panel's module (the social info may be null).
    virtual void MTXPVQ_StartUp(ISocialInfo* socialInfo) = 0;
    virtual bool MTXPVQ_IsMoreGamesShowing() = 0;
    virtual void MTXPVQ_PauseMoreGames() = 0;
    virtual void MTXPVQ_ResumeMoreGames() = 0;
    // Who hears the more-games panel's events, and the panel opened for a
    // request with the game's ids, language, version and more-games id.
    using MoreGamesHandler = void (*)(int event, int requestId, const Value& data);
    virtual void MTXPVQ_RegisterHandler(MoreGamesHandler handler) = 0;
    virtual void MTXPVQ_EnterMoreGames(int requestId, int hardwareId, int productId, int sellId,
                                       const std::string& languageCode, const std::string& appVersion,
                                       int moreGamesId, const std::string& context) = 0;
    // After each successful direction answer: the panel's one-time guest
    // login, and the open panel's new ids.
    virtual void MTXPVQ_SendLogin(int /*moreGamesId*/) {}
    virtual void MTXPVQ_UpdateIds(int /*hardwareId*/, int /*productId*/, int /*sellId*/,
                                  const std::string& /*appVersion*/, int /*moreGamesId*/)
    {
    }
    // The panel's side of the app going to the background and coming back.
    virtual void MTXPVQ_EnterBackground() {}
    virtual void MTXPVQ_EnterForeground() {}

    // The store's requests: each returns its request id at once and answers
    // on a later turn of the main thread. The catalogue: event 7 with an
    // array of products (packs included when asked), or 8. A purchase: 17
    // with "itemSellId", "granted", "receipt" and "transactionId", or 18 with
    // "itemSellId" and "resultCode". A restore: 20 with an array of
    // "itemSellId"/"granted" entries (nothing when none was bought), or 21.
    virtual int GetAllMTXItems(bool loadDescriptionPacks) = 0;
    virtual int PurchaseMTXItem(int sellId) = 0;
    virtual int RestoreMTXItems() = 0;

    // The request engine's answers that the store turns into its events. The
    // SDK store replaces these; until then each sends the event its answer
    // names and keeps nothing. The catalogue: event 7 with the answer's
    // "items" (an empty list without one).
    virtual void FillItems(const Value& answer, int requestId);
    // A purchase's record (state 30): event 17 with "itemSellId" and
    // "granted" of the answer; a restored item (state 34) adds the same pair
    // to `restored`, which the engine sends once every restore answered.
    virtual void UpdateGrantStatus(int state, const Value& answer, int requestId, Value& restored);
    // The purchased or revoked list: nothing to mark without a catalogue.
    virtual void UpdatePurchasedStatus(const Value& answer, bool purchased, int requestId);
    // A failed catalogue answer: the catalogue and the language it was
    // fetched in are forgotten, so the next list request asks again.
    virtual void DropCatalogue() {}
    // Event 30 with the answer's "categories" (an empty list without one).
    virtual void FilterAndSendCategories(const Value& answer, int requestId);
    // The downloaded descriptor packs (pack address → {"content",
    // "itemIdentifier"}) of the catalogue request `requestId`: each product
    // of that address takes its pack, then event 7 carries the products.
    virtual void SetDescriptorPacks(const Value& packs, int requestId);
    virtual bool IsStoreAvailable() { return true; }
    // The store's product data of new products for the badge count (product
    // identifiers, and those of free ones); the store reports event 32 with
    // the badge count when it has them. Without a store to ask, at once.
    virtual void requestProductData(int requestId, const std::vector<std::string>& badges,
                                    const std::vector<std::string>& freeItems);
};

// The local store. Main thread only.
class DefaultZorbStore : public IZorbStore {
public:
    // The folder of "products.json" and the packs it names, as a path of the
    // engine's file namespace ("@" and a path for a plain folder).
    static constexpr const char* kDefaultStoreFolder = "/published/server/store";
    // Answered while the store has no catalogue, as the SDK store does.
    static constexpr int kStoreUnavailable = -7777;
    // A product request that timed out or found no product, answered for a
    // product whose "purchase" is "not found".
    static constexpr int kProductNotFound = -4444;

    DefaultZorbStore();
    ~DefaultZorbStore() override;

    std::map<std::string, MTXProduct>* mtxProdsList() override;
    // Reads the catalogue file; a missing or damaged one leaves no list
    // (logged).
    void LoadProductsData() override;
    void MTXStore_Pause() override {}
    void MTXStore_Resume() override {}
    void MTXPVQ_StartUp(ISocialInfo*) override {}
    bool MTXPVQ_IsMoreGamesShowing() override { return false; }
    void MTXPVQ_PauseMoreGames() override {}
    void MTXPVQ_ResumeMoreGames() override {}
    // The SDK store's panel replaces these: no panel opens.
    void MTXPVQ_RegisterHandler(MoreGamesHandler) override {}
    void MTXPVQ_EnterMoreGames(int, int, int, int, const std::string&, const std::string&, int,
                               const std::string&) override
    {
    }

    int GetAllMTXItems(bool loadDescriptionPacks) override;
    int PurchaseMTXItem(int sellId) override;
    int RestoreMTXItems() override;

    void SetStoreFolder(std::string folder);
    // Answers the purchases held for products whose "purchase" is "held", as
    // any other purchase is answered; how many there were.
    int ReleaseHeldPurchases();

private:
    // The purchase answer of a product of the catalogue.
    int AnswerPurchase(int requestId, int sellId);

    // The catalogue alone, which a request reads again when it has none (a
    // subclass's own stored data is loaded only at the controller's start).
    void LoadCatalogue();

    struct Catalogue;
    std::unique_ptr<Catalogue> m_Catalogue;
    std::string m_Folder = kDefaultStoreFolder;
    int m_Transactions = 0;
    // (request id, sell id) of the purchases held.
    std::vector<std::pair<int, int>> m_HeldPurchases;
};

// The installed store; null restores the default.
IZorbStore& ZorbStore();
void SetZorbStore(IZorbStore* store);
// Whether a store other than the default is installed.
bool IsZorbStoreInstalled();

// The flat entries the game bridge calls, on the installed store.
int GetAllMTXItems(bool loadDescriptionPacks);
int PurchaseMTXItem(int sellId);
int RestoreMTXItems();

} // namespace zorb

// The SDK store as the core calls it: the catalogue from the product
// service (cached in "mtxprods"), its list requests by category, purchased,
// all and newest, the "new" badges, the categories and the purchased and
// revoked lists, with prices from the App Store. Main thread only.
#pragma once

#include "zorb/core/ZorbStore.h"
#include "zorb/store/IPaymentQueue.h"
#include "zorb/store/MTXCatalogue.h"

#include <string>
#include <vector>

namespace zorb {

class MTXStore : public IZorbStore {
public:
    // The store the bridge installs at the SDK's start.
    static MTXStore& Get();

    std::map<std::string, MTXProduct>* mtxProdsList() override;
    void LoadProductsData() override;
    // Nothing before the cache was loaded: an empty user info would replace
    // the stored one.
    void SaveProductsData() override;
    // The store screens' hooks.
    void MTXStore_Pause() override;
    void MTXStore_Resume() override;
    void MTXStore_EnterForeground() override;
    void MTXStore_EnterBackground() override;
    // The purchases held while the game was away are recorded now.
    void processUnfinishedTransactions() override;
    MTXTransObserver* GetTransObserver() override;
    // The more-games panel's flat operations.
    void MTXPVQ_StartUp(ISocialInfo*) override;
    bool MTXPVQ_IsMoreGamesShowing() override;
    void MTXPVQ_PauseMoreGames() override;
    void MTXPVQ_ResumeMoreGames() override;
    void MTXPVQ_RegisterHandler(MoreGamesHandler handler) override;
    void MTXPVQ_EnterMoreGames(int requestId, int hardwareId, int productId, int sellId, const std::string& languageCode,
                               const std::string& appVersion, int moreGamesId, const std::string& context) override;
    void MTXPVQ_SendLogin(int moreGamesId) override;
    void MTXPVQ_UpdateIds(int hardwareId, int productId, int sellId, const std::string& appVersion,
                          int moreGamesId) override;
    void MTXPVQ_EnterBackground() override;
    void MTXPVQ_EnterForeground() override;

    // The list requests: each returns the request id its answer (event 7
    // with the list, or 8) will carry.
    int GetAllMTXItems(bool loadDescPacks) override;
    int GetMTXItemsByCategory(const std::string& categoryName, bool loadDescPacks);
    int GetMyPurchasedMTXItems(bool loadDescPacks);
    int GetNewMTXItems(bool loadDescPacks);
    int MTX_GetAvailableItems(bool loadDescPacks);

    // Purchases and restores through the App Store's transaction observer.
    int PurchaseMTXItem(int sellId) override;
    int RestoreMTXItems() override;
    // An item's pack: its address (state 29), then the pack itself, answered
    // with event 12 or 13.
    int DownloadMTXItem(int sellId);
    static constexpr int kItemPackDownload = 0;

    void FillItems(const Value& answer, int requestId) override;
    void SetDescriptorPacks(const Value& packs, int requestId) override;
    void ProcessMTXItems(int requestId);
    void FilterAndSendItems(int requestId);
    void FilterAndSendCategories(const Value& answer, int requestId) override;
    void UpdateGrantStatus(int state, const Value& answer, int requestId, Value& restored) override;
    void UpdatePurchasedStatus(const Value& answer, bool granted, int requestId) override;
    void DropCatalogue() override;
    bool IsStoreAvailable() override;
    bool IsMTXItemAllowed(int sellId);

    // The App Store's prices of the catalogue's paid products, then the list.
    void requestProductData(int requestId);
    // The badge count: of the new paid sell ids those the App Store sells,
    // with the new free ones, at most 10, as event 32.
    void requestProductData(int requestId, const std::vector<std::string>& badges,
                            const std::vector<std::string>& freeItems) override;
    void ApplyCataloguePrices(int requestId, const std::vector<PaymentProduct>& products,
                              const std::vector<std::string>& invalid);

    // The products of the last list answer.
    const std::vector<MTXProduct>& ResultProdsList() const { return m_ResultProdsList; }

private:
    bool m_Loaded = false;
    std::vector<MTXProduct> m_ResultProdsList;
};

// "New" flags: no release date, or released less than 15 days before now
// (a future date counts as new).
void SetBadgesForItems(std::vector<MTXProduct>& products);
inline constexpr double kNewItemSeconds = 1296000;
// The product's sell id joins the lists of each of its categories and "new".
void SetBadgesCount(const MTXProduct& product);
void RemoveBadge(const MTXProduct& product);
void ResetBadgesCount(const std::string& key);
int GetBadgesCount(const std::string& key);
int GetNewMTXBadgesCount();

// Whether the comma-separated ids of `categories` hold `id` whole ("3,1"
// holds "1"; "10" and "21" do not).
bool CategoryListHas(const std::string& categories, const std::string& id);
// "yyyyMMdd" as seconds since 1970 at midnight UTC; nothing when it is no
// such date.
std::optional<double> ReleaseDateFromText(const std::string& text);

} // namespace zorb

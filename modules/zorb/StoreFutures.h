// The store bridge: the catalogue, a purchase and the restore of earlier
// purchases, each a future that completes on the game thread, and the
// catalogue's products as game-side records with their screenshots unpacked
// from the item's pack.
#pragma once

#include "qf/Future.h"
#include "qf/RefCounted.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qf {
class FutureBase;
class TextureImage;
class ZipFileSystem;
} // namespace qf

namespace qf::zorb {

// One catalogue product. Copies share the images, the pack's file system and
// the pack's bytes; the bytes outlive the file system that reads them.
struct StoreItem {
    StoreItem();

    int m_SellId = 0;
    std::wstring m_Title;
    std::wstring m_Description;
    std::wstring m_ProductIdentifier;
    std::wstring m_Version;
    double m_Price = 0;
    int m_Category = 0;
    std::wstring m_LocalCurrency;
    std::wstring m_LocalizedPrice;
    std::wstring m_CurrencySymbol;
    std::shared_ptr<TextureImage> m_Screenshot;
    // The pack's small screenshot, else the screenshot.
    std::shared_ptr<TextureImage> m_SmallScreenshot;
    std::shared_ptr<ZipFileSystem> m_PackFileSystem;
    int m_PackSize = 0;
    bool m_Free = false;
    bool m_Granted = false;
    bool m_Downloadable = false;
    bool m_New = false;
    bool m_Consumable = false;
    std::shared_ptr<std::vector<uint8_t>> m_PackBytes;
};

class GetStoreItemsFuture : public Future<GetStoreItemsFuture> {
public:
    int m_ErrorCode = 0;
    // In the SDK's order.
    std::vector<StoreItem> m_Items;
};

class PurchaseStoreItemFuture : public Future<PurchaseStoreItemFuture> {
public:
    int m_SellId = 0;
    bool m_Granted = false;
    std::string m_TransactionId;
    std::string m_Receipt;
    // The store's result code of a failed purchase (-1 when it gave none).
    int m_ErrorCode = 0;
};

class RestoreStoreItemsFuture : public Future<RestoreStoreItemsFuture> {
public:
    // The restored items the store granted, in its order.
    std::vector<int> m_SellIds;
    int m_ErrorCode = 0;
};

// Called on the game thread; the future completes there, on the bridge's
// game-thread queue. Without a bridge the future fails at once.
Ref<GetStoreItemsFuture> GetStoreItems();
Ref<PurchaseStoreItemFuture> PurchaseStoreItem(int sellId);
Ref<RestoreStoreItemsFuture> RestoreStoreItems();

// The main-thread steps and the handlers the dispatcher runs.
void GetStoreItems_MainThread(FutureBase* future);
void PurchaseStoreItem_MainThread(FutureBase* future);
void RestoreStoreItems_MainThread(FutureBase* future);
void OnEvent_GetAvailableItemsDone(int event, int requestId, FutureBase* future, void* data);
void OnEvent_PurchaseItemDone(int event, int requestId, FutureBase* future, void* data);
void OnEvent_RestoreItemsDone(int event, int requestId, FutureBase* future, void* data);
void OnEvent_GetItemsError(int event, int requestId, FutureBase* future, void* data);
void OnEvent_PurchaseItemError(int event, int requestId, FutureBase* future, void* data);
void OnEvent_RestoreItemsError(int event, int requestId, FutureBase* future, void* data);

// The SDK's result code in an event's data (a `::zorb::Value`): -1 for none,
// a text's number, a dictionary's "resultCode" (0 when absent), -1 for
// anything else.
int ErrorCodeFromUserData(void* data);
// The PNG at `path` of the item's pack as an image; empty when the pack has
// none or it does not decode.
std::shared_ptr<TextureImage> ExtractImage(const StoreItem& item, const char* path);

} // namespace qf::zorb

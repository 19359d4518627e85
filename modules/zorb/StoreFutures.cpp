// The store bridge's requests: created on the game thread, started on the
// main thread, answered by the dispatcher's handlers, which complete the
// futures on the game-thread queue.
#include "zorb/StoreFutures.h"

#include "zorb/BridgeText.h"
#include "zorb/PngTextureImage.h"
#include "zorb/ZorbBridge.h"

#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/ZorbStore.h"

#include "qf/IInputStream.h"
#include "qf/MemoryInputStream.h"
#include "qf/String.h"
#include "qf/ZipFileSystem.h"
#include "qf/scene2dnew/TextureImage.h"

#include <cstdlib>
#include <utility>

namespace qf::zorb {

namespace {

// Carries a store request from the game thread to the SDK and its answer back into a future. The
// game-thread functions create the future and post a main-thread step, which calls the SDK store,
// receives a request id and registers a done and an error handler under that id. Whichever handler
// runs reads the event's value into the future's fields and then ends the future through the
// game-thread queue, so the fields have to be filled before that call. Catalogue products become
// StoreItems on the way, with their packs opened as zip archives to fetch the screenshots.
constexpr int32_t kLargestScreenshotFile = 16 << 20;

// The dispatcher passes event data untyped. A null pointer stays null here, so the handlers test
// the result before using it.
const ::zorb::Value* EventValue(void* data)
{
    return static_cast<const ::zorb::Value*>(data);
}

// A text's integer value: its leading number, 0 when it starts with none.
int IntegerOfText(const std::string& text)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // When no digit was read, strtol leaves `end` at the start, as for "x". The range test matters
    // where long has 64 bits: "3000000000" gives 0 instead of being cut down to some other int.
    if (end == text.c_str() || value > INT32_MAX || value < INT32_MIN)
        return 0;
    return int(value);
}

// Posts the request's main-thread step with its future; without a bridge
// nothing could answer it, so it fails at once.
template <class T>
Ref<T> StartRequest(Ref<T> future, FutureFunction step)
{
    // The local shared pointer keeps the bridge alive until the step is in its queue.
    std::shared_ptr<Impl> bridge = GetBridge();
    if (!bridge) {
        future->SetFutureFailed(nullptr);
        return future;
    }
    // The step receives nothing but the future, so whatever it needs, such as a purchase's
    // m_SellId, must be stored there before this call.
    bridge->m_MainThreadQueue.Add(step, future.get());
    return future;
}

// Runs after the SDK call because the request id is the key for both handlers. An answer therefore
// has to be dispatched after this registration to reach them.
void RegisterHandlers(int requestId, int doneEvent, EventDispatcher::Handler done, int errorEvent,
                      EventDispatcher::Handler error, FutureBase* future)
{
    EventDispatcher* dispatcher = GetEventDispatcher();
    if (!dispatcher) {
        // With no dispatcher no handler could end the future, so it is failed here rather than
        // left pending.
        future->SetFutureFailed(nullptr);
        return;
    }
    dispatcher->AddEventHandler(doneEvent, requestId, std::move(done), future);
    dispatcher->AddErrorEventHandler(errorEvent, requestId, std::move(error), future);
}

void FillStoreItem(StoreItem& item, const ::zorb::MTXProduct& product)
{
    item.m_SellId = product.m_iSellId;
    item.m_Price = product.m_dItemPrice;
    item.m_PackSize = product.m_iPackSize;
    item.m_Granted = product.m_bGranted;
    item.m_Free = product.m_bFreeItem;
    item.m_Downloadable = product.m_bDownlodable;
    item.m_New = product.m_bItemNew;
    item.m_Consumable = product.m_bConsumable;
    item.m_Title = WideFromUtf8(product.m_Title);
    item.m_Description = WideFromUtf8(product.m_Desc);
    item.m_Version = WideFromUtf8(product.m_Version);
    item.m_ProductIdentifier = WideFromUtf8(product.m_ProdIdentifier);
    // The SDK gives the category as text: "2" becomes 2, and a text without a leading number, such
    // as "x", becomes 0.
    item.m_Category = IntegerOfText(product.m_Category);
    item.m_LocalCurrency = WideFromUtf8(product.m_LocalCurrency);
    item.m_LocalizedPrice = WideFromUtf8(product.m_LocalizedPrice);
    item.m_CurrencySymbol = WideFromUtf8(product.m_CurrencySymbol);
    // Without a pack the item keeps null images, a null file system and an empty but present byte
    // vector.
    if (product.m_BinPack.empty())
        return;
    // The bytes must be complete before the stream below takes their address. Resizing the vector
    // later could move them away from under the file system.
    item.m_PackBytes->assign(product.m_BinPack.begin(), product.m_BinPack.end());
    // The file system reads the bytes in place: it holds them, so they go
    // only after it, whichever copy of the item goes last.
    std::shared_ptr<std::vector<uint8_t>> bytes = item.m_PackBytes;
    auto stream = std::make_unique<MemoryInputStream>(bytes->data(), uint32_t(bytes->size()));
    // Capturing `bytes` in the deleter is what keeps the order: the file system is deleted first
    // and the captured pointer is released afterwards. m_PackBytes is the last member of StoreItem
    // and so is destroyed first; without the capture the bytes could be gone while the file system
    // still exists.
    item.m_PackFileSystem = std::shared_ptr<ZipFileSystem>(new ZipFileSystem(std::move(stream)),
                                                           [bytes](ZipFileSystem* fileSystem) { delete fileSystem; });
    // ExtractImage reads through item.m_PackFileSystem, so that member has to be set by now.
    item.m_Screenshot = ExtractImage(item, "/item_screenshot.png");
    item.m_SmallScreenshot = ExtractImage(item, "/item_screenshot_lo.png");
    if (!item.m_SmallScreenshot)
        item.m_SmallScreenshot = item.m_Screenshot;
}

} // namespace

// A new item gets its own vector, so m_PackBytes can be used without a null check, even for a
// product without a pack.
StoreItem::StoreItem() : m_PackBytes(std::make_shared<std::vector<uint8_t>>()) {}

// --- the game thread -------------------------------------------------------------

Ref<GetStoreItemsFuture> GetStoreItems()
{
    return StartRequest(Ref<GetStoreItemsFuture>(new GetStoreItemsFuture), &GetStoreItems_MainThread);
}

Ref<PurchaseStoreItemFuture> PurchaseStoreItem(int sellId)
{
    Ref<PurchaseStoreItemFuture> future(new PurchaseStoreItemFuture);
    // The id travels to the main thread inside the future, so it is set before the step is posted.
    future->m_SellId = sellId;
    return StartRequest(std::move(future), &PurchaseStoreItem_MainThread);
}

Ref<RestoreStoreItemsFuture> RestoreStoreItems()
{
    return StartRequest(Ref<RestoreStoreItemsFuture>(new RestoreStoreItemsFuture), &RestoreStoreItems_MainThread);
}

// --- the main thread ------------------------------------------------------------

void GetStoreItems_MainThread(FutureBase* future)
{
    const int requestId = ::zorb::GetAllMTXItems(true);
    RegisterHandlers(requestId, ::zorb::Event_GetAvailableItemsDone, &OnEvent_GetAvailableItemsDone,
                     ::zorb::Event_GetAvailableItemsError, &OnEvent_GetItemsError, future);
}

void PurchaseStoreItem_MainThread(FutureBase* future)
{
    // The cast relies on the step being posted with a PurchaseStoreItemFuture, as
    // PurchaseStoreItem does.
    const int requestId = ::zorb::PurchaseMTXItem(static_cast<PurchaseStoreItemFuture*>(future)->m_SellId);
    RegisterHandlers(requestId, ::zorb::Event_PurchaseItemDone, &OnEvent_PurchaseItemDone,
                     ::zorb::Event_PurchaseItemError, &OnEvent_PurchaseItemError, future);
}

void RestoreStoreItems_MainThread(FutureBase* future)
{
    const int requestId = ::zorb::RestoreMTXItems();
    RegisterHandlers(requestId, ::zorb::Event_RestoreItemsDone, &OnEvent_RestoreItemsDone,
                     ::zorb::Event_RestoreItemsError, &OnEvent_RestoreItemsError, future);
}

void OnEvent_GetAvailableItemsDone(int, int, FutureBase* future, void* data)
{
    auto* items = static_cast<GetStoreItemsFuture*>(future);
    const ::zorb::Value* products = EventValue(data);
    // An answer that is missing or no array does not fail the request; the future finishes with no
    // items.
    if (products && products->IsArray()) {
        for (const ::zorb::Value& product : products->Elements()) {
            // The item is filled in place, and the reference from back() is used up before the
            // next emplace_back can move the elements.
            items->m_Items.emplace_back();
            FillStoreItem(items->m_Items.back(), ::zorb::MTXProductFromValue(product));
        }
    }
    items->SetFutureFinished(GetGameThreadFutureQueue());
}

// The SDK store sends its numbers as decimal texts ("0"/"1").
static bool IsGranted(const ::zorb::Value* granted)
{
    if (!granted)
        return false;
    if (granted->IsNumber())
        return granted->AsNumber() != 0;
    // A text counts as granted when it is exactly "1"; "0", "01" and "true" do not.
    if (granted->IsText())
        return granted->AsText() == "1";
    return granted->AsBool();
}

void OnEvent_PurchaseItemDone(int, int, FutureBase* future, void* data)
{
    auto* purchase = static_cast<PurchaseStoreItemFuture*>(future);
    const ::zorb::Value* answer = EventValue(data);
    // Stays false unless a dictionary says otherwise, so an answer of another shape ends as a
    // failed purchase with the requested m_SellId kept.
    bool granted = false;
    if (answer && answer->IsDictionary()) {
        purchase->m_SellId = ::zorb::IntOf(answer->Find("itemSellId"));
        const ::zorb::Value* grantedValue = answer->Find("granted");
        granted = IsGranted(grantedValue);
        purchase->m_Receipt = answer->TextOf("receipt");
        purchase->m_TransactionId = answer->TextOf("transactionId");
    }
    purchase->m_Granted = granted;
    if (granted) {
        purchase->SetFutureFinished(GetGameThreadFutureQueue());
        return;
    }
    // Refused: the game picks its message by the code, so it is defined.
    purchase->m_ErrorCode = answer && answer->Find("resultCode") ? ErrorCodeFromUserData(data) : -1;
    // The receipt and transaction id stay readable on a refused purchase. The code above is looked
    // up only when "resultCode" exists, because ErrorCodeFromUserData gives 0 for a dictionary
    // without one; such a refusal carries -1.
    purchase->SetFutureFailed(GetGameThreadFutureQueue());
}

void OnEvent_RestoreItemsDone(int, int, FutureBase* future, void* data)
{
    auto* restore = static_cast<RestoreStoreItemsFuture*>(future);
    const ::zorb::Value* entries = EventValue(data);
    if (entries && entries->IsArray()) {
        for (const ::zorb::Value& entry : entries->Elements()) {
            const ::zorb::Value* granted = entry.Find("granted");
            // Refused entries are dropped and repeated ids are kept: ids 7, 8, 7 with the 8
            // refused give {7, 7}.
            if (IsGranted(granted))
                restore->m_SellIds.push_back(::zorb::IntOf(entry.Find("itemSellId")));
        }
    }
    restore->SetFutureFinished(GetGameThreadFutureQueue());
}

void OnEvent_GetItemsError(int event, int requestId, FutureBase* future, void* data)
{
    // The code is stored before OnEvent_Error is called, so that it is there for whoever sees the
    // future end. The cast needs the concrete type, which is why the three requests have separate
    // error handlers.
    static_cast<GetStoreItemsFuture*>(future)->m_ErrorCode = ErrorCodeFromUserData(data);
    OnEvent_Error(event, requestId, future, data);
}

void OnEvent_PurchaseItemError(int event, int requestId, FutureBase* future, void* data)
{
    static_cast<PurchaseStoreItemFuture*>(future)->m_ErrorCode = ErrorCodeFromUserData(data);
    OnEvent_Error(event, requestId, future, data);
}

void OnEvent_RestoreItemsError(int event, int requestId, FutureBase* future, void* data)
{
    static_cast<RestoreStoreItemsFuture*>(future)->m_ErrorCode = ErrorCodeFromUserData(data);
    OnEvent_Error(event, requestId, future, data);
}

int ErrorCodeFromUserData(void* data)
{
    const ::zorb::Value* value = EventValue(data);
    if (!value || value->IsNull())
        return -1;
    if (value->IsText())
        return IntegerOfText(value->AsText());
    if (value->IsDictionary()) {
        const ::zorb::Value* code = value->Find("resultCode");
        if (!code)
            return 0;
        // A dictionary may hold its code as a number or as text, so 12 and "-7777" are both
        // understood.
        return code->IsNumber() ? code->AsInt(0) : IntegerOfText(code->AsText());
    }
    // Arrays and bare numbers end here; a plain 5 is not taken as a code.
    return -1;
}

std::shared_ptr<TextureImage> ExtractImage(const StoreItem& item, const char* path)
{
    if (!item.m_PackFileSystem)
        return nullptr;
    // A screenshot is small; a pack claiming more is not unpacked.
    IFileSystem::FileInfo info;
    // The size is checked before anything is read, because Read below unpacks the whole entry into
    // memory. The limit is 16 << 20, or 16,777,216 bytes; an entry of exactly that size still
    // passes, and a negative size is rejected.
    if (!item.m_PackFileSystem->GetFileInfo(CString(path), info) || info.m_IsDirectory || info.m_Size < 0 ||
        info.m_Size > kLargestScreenshotFile)
        return nullptr;
    std::unique_ptr<IInputStream> stream = item.m_PackFileSystem->OpenInputStream(CString(path));
    if (!stream)
        return nullptr;
    ByteVector bytes = stream->Read();
    return DecodePNGTextureImage(bytes.data(), bytes.size());
}

} // namespace qf::zorb

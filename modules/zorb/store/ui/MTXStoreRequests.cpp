// The store screens' requests, their owner's handler and the opener.
#include "zorb/store/ui/MTXStoreRequests.h"

#include "zorb/core/BannerArchive.h"
#include "zorb/core/ContentRecords.h"
#include "zorb/core/CoreController.h"
#include "zorb/core/CoreRoutines.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/EventSwitchboard.h"
#include "zorb/core/SdkStartUp.h"
#include "zorb/core/ZorbStore.h"
#include "zorb/store/MTXCatalogue.h"
#include "zorb/store/MTXRecords.h"
#include "zorb/store/MTXStore.h"
#include "zorb/store/ui/MTXStoreBars.h"
#include "zorb/store/ui/MTXStoreController.h"
#include "zorb/store/ui/MTXStoreSupport.h"
#include "zorb/store/ui/MTXStoreInfo.h"
#include "zorb/store/ui/MTXStoreLayout.h"
#include "zorb/store/ui/MTXStoreViewController.h"

#include "viewkit/Device.h"

#include "qf/MainThreadQueue.h"
#include "qf/debug/DebugMenu.h"

#include <algorithm>

namespace zorb {

using storeui::Telemetry;
using storeui::TruthOf;
using storeui::Wide;

namespace {

// Ties a request id to its owner and hands the same id back, so that each request function below
// can issue, register and return in one expression. The request is made first, while the argument
// is evaluated, and gets its owner only afterwards.
int Owned(int requestId, int owner)
{
    SBSetOwnerRequestId(owner, requestId);
    return requestId;
}


// An answer that is not a dictionary, one without the key and one whose code reads as 0 all give
// -1111, so the error shown never carries 0. A code of 7 stays 7.
int ResultCodeOf(const Value& data)
{
    const Value* code = data.IsDictionary() ? data.Find("resultCode") : nullptr;
    const int value = code ? IntOf(code) : 0;
    return value != 0 ? value : -1111;
}

} // namespace

int SBGetNewMTXItems(int owner)
{
    return Owned(MTXStore::Get().GetNewMTXItems(true), owner);
}

int SBGetMyPurchasedMTXItems(int owner)
{
    return Owned(MTXStore::Get().GetMyPurchasedMTXItems(true), owner);
}

int SBGetMTXItemsByCategory(const std::string& category, int owner)
{
    return Owned(MTXStore::Get().GetMTXItemsByCategory(category, true), owner);
}

int SBDownloadMTXItem(int sellId, int owner)
{
    return Owned(MTXStore::Get().DownloadMTXItem(sellId), owner);
}

int SBGetMTXCategories(int owner)
{
    CoreController& controller = CoreController::Get();
    // This request takes its own id and queues a core state under it, where the functions above
    // get their id back from MTXStore.
    const int requestId = controller.getNextRequestId();
    controller.addState(MTX_STATE_GETCATS, requestId);
    return Owned(requestId, owner);
}

void MTXStore_HandleEvent(int event, int requestId, const Value& data)
{
    // With no open store or no store info the event is dropped here, before either is
    // dereferenced.
    MTXStoreController* controller = OpenMTXStoreController();
    MTXStoreInfo* info = mtxStoreInfo();
    if (!controller || !info)
        return;
    // The more-games panel the navigation bar opened closed: the store's
    // own moves to the background and back reach it again.
    if (event == Event_MoreGamesExit) {
        controller->m_bMGLaunchedInternal = false;
        return;
    }
    // The categories come apart from the lists: the bar takes them when
    // they arrive; a failure keeps the bar as it is.
    if (requestId == controller->m_CatsRequestId &&
        (event == Event_GetCategoriesDone || event == Event_GetCategoriesError)) {
        // Cleared whether the answer is a success or a failure, so a repeated answer with this id
        // no longer matches here.
        controller->m_CatsRequestId = -1;
        if (event == Event_GetCategoriesDone && data.IsArray()) {
            std::vector<MTXCategory> categories;
            // Entries that fail to decode are left out, so the new list can be shorter than the
            // answer; an empty array empties it.
            for (const Value& archived : data.Elements())
                if (MTXCategory category; DecodeMTXCategory(archived, category))
                    categories.push_back(std::move(category));
            info->mtxCatsList = std::move(categories);
            // The call passes no list, so the new one has to be in the store info first.
            controller->storeView()->catBar()->updateCategoriesList();
        }
        return;
    }
    // An answer for a request the screens gave up waits for no one.
    if (requestId != controller->m_currRequestId)
        return;
    MTXStoreViewController& screen = *controller->storeView();
    switch (event) {
    case Event_GetAvailableItemsDone: {
        // An answer that is not an array leaves this empty, and the store info's list is then
        // emptied too.
        std::vector<MTXProduct> items;
        if (data.IsArray())
            for (const Value& product : data.Elements())
                items.push_back(MTXProductFromValue(product));
        info->mtxItemsList = std::move(items);
        if (mtxCatalogue().m_CategoriesList)
            info->mtxCatsList = *mtxCatalogue().m_CategoriesList;
        // Nothing else asks the product service for the categories, and
        // its answer keeps only those the catalogue has products in.
        if (!controller->m_bCatsAsked) {
            // Set once per controller, so later item lists don't ask again, even after a failure.
            // The id is kept apart from m_currRequestId, so a new list request doesn't make the
            // categories' answer stale.
            controller->m_bCatsAsked = true;
            controller->m_CatsRequestId = SBGetMTXCategories(kSBOwnerStore);
        }
        MTXStore_StopLoading();
        break;
    }
    case Event_PurchaseItemDone:
        screen.itemPurchased(IntOf(data.Find("itemSellId")), TruthOf(data.Find("granted")));
        break;
    case Event_RestoreItemsDone: {
        std::vector<Value> restored;
        if (data.IsArray())
            restored = data.Elements();
        screen.itemsRestored(restored);
        break;
    }
    case Event_DownloadItemDone:
    case Event_DownloadItemError: {
        const int sellId = IntOf(data.Find("itemSellId"));
        const bool well = event == Event_DownloadItemDone;
        if (well && info->findItemIndex(sellId) >= 0) {
            // Installed: the game takes the item's content.
            info->updateItemStatus(sellId, kItemStateInstalled);
            MTXStore_UnlockItem(sellId);
        }
        // Told of failures as well as successes, and after the status is written, so the screen
        // finds the installed state when it handles the item.
        screen.itemDownloaded(sellId, well);
        break;
    }
    case Event_GetAvailableItemsError:
    case Event_PurchaseItemError:
    case Event_RestoreItemsError:
        // The message's button ends the loading state.
        controller->showError(ResultCodeOf(data), true);
        break;
    default:
        break;
    }
}

bool MTXStore_Open(const MTXStoreOpening& opening)
{
    // Refused before the layout, the store info or the handler is touched, so a failed call leaves
    // an open store as it was.
    if (OpenStoreController() || !IsZorbStoreInstalled())
        return false;
    const qf::ui::Rect screen = qf::ui::Device::screenBounds();
    // The longer side goes first whichever way the screen is held: bounds of 768 by 1024 give 1024
    // and 768.
    const int longSide = static_cast<int>(std::max(screen.size.width, screen.size.height));
    const int shortSide = static_cast<int>(std::min(screen.size.width, screen.size.height));
    SetStoreLayoutForScreen(longSide, shortSide, true);

    auto info = std::make_unique<MTXStoreInfo>();
    info->m_LangCode = GetLanguage().empty() ? std::string("en") : GetLanguage();
    // Without a catalogue list the categories start empty, until an item list or the categories'
    // answer fills them.
    if (mtxCatalogue().m_CategoriesList)
        info->mtxCatsList = *mtxCatalogue().m_CategoriesList;
    const ContentRecords& records = GetContentRecords();
    info->mtxThumbsList = records.m_ThumbsList;
    info->mtxTickerList = records.m_TickersList;
    // The SDK caches the banner archived, not as the server's answer.
    if (records.mCachedBanner && records.mCachedBanner->IsDictionary())
        info->mtxBanner = UnarchiveBanner(*records.mCachedBanner);
    SetMTXStoreInfo(std::move(info));

    // The handler ignores events until both the store info and the controller are set, so it can
    // be registered between the two.
    SBRegisterHandler(&MTXStore_HandleEvent, kSBOwnerStore);
    auto controller = std::make_unique<MTXStoreController>();
    controller->context = opening.context;
    controller->m_InitialHighlightRow = opening.initialHighlightRow;
    // Taken before the move, which leaves the unique_ptr empty; the object itself stays where it
    // is. Enter comes after the controller is set, so an event raised meanwhile finds it.
    MTXStoreController& open = *controller;
    SetMTXStoreController(std::move(controller));
    open.Enter();
    return true;
}

void RegisterStoreScreensDebugEntries()
{
    // Lasts for the process, so a second call adds no duplicate entry.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The menu chooses on the drawing thread; the store lives on the main one.
    qf::debug::DebugMenu::Add("SDK/Open store", std::function<void()>([] {
        // The result is dropped: choosing the entry while a store is open does nothing.
        qf::MainThreadQueue::Get().Run([] { MTXStore_Open(MTXStoreOpening{"debug menu", 0}); }, false);
    }));
}

} // namespace zorb

// The SDK's hooks into its own store screens: each finds the open store, or
// does nothing while none is open.
#include "zorb/store/IMTXStoreController.h"

#include "zorb/core/AccountRequests.h"
#include "zorb/core/CoreStates.h"
#include "zorb/core/Value.h"
#include "zorb/core/ZorbEvents.h"
#include "zorb/core/ZorbStore.h"

#include <string>

namespace zorb {

namespace {

std::unique_ptr<IMTXStoreController>& OpenStore()
{
    static std::unique_ptr<IMTXStoreController> controller;
    return controller;
}

// The hooks of the app's life cycle leave a store alone once it opened the
// more-games panel.
IMTXStoreController* LifeCycleStore()
{
    IMTXStoreController* controller = OpenStoreController();
    return controller && !controller->m_bMGLaunchedInternal ? controller : nullptr;
}

} // namespace

void SetMTXStoreController(std::unique_ptr<IMTXStoreController> controller)
{
    OpenStore() = std::move(controller);
}

IMTXStoreController* OpenStoreController()
{
    return OpenStore().get();
}

void MTXStore_ExitStore()
{
    // Moved out first: the store's release may reach the hooks again.
    std::unique_ptr<IMTXStoreController> closing = std::move(OpenStore());
    closing.reset();
}

void MTXStore_ExitFromStore()
{
    MTXStore_ExitStore();
    SBSendGameEvent(Event_StoreExit, 0, Value());
}

void MTXStore_UnlockItem(int sellId)
{
    Value data = Value::MakeDictionary();
    data.SetText("itemSellId", std::to_string(sellId));
    SBSendGameEvent(Event_UnlockItem, 0, data);
}

void MTXStore_StartLoading(int kind)
{
    if (IMTXStoreController* controller = OpenStoreController())
        controller->startLoading(kind);
}

void MTXStore_StopLoading()
{
    IMTXStoreController* controller = OpenStoreController();
    if (!controller)
        return;
    const bool firstLoad = controller->m_bLoadStoreFirstTime;
    if (ZorbStore().IsStoreAvailable() || !firstLoad) {
        controller->stopLoading();
        return;
    }
    controller->stopLoading();
    if (controller->HasListedItems()) {
        controller->m_bLowVersionMessage = true;
        controller->showLowVersionMessage();
    } else {
        // Dismissing it leaves the store.
        controller->m_bLowVersionError = true;
        controller->showError(kStoreUnavailableError, true);
    }
}

void MTXStore_Pause()
{
    if (IMTXStoreController* controller = LifeCycleStore())
        controller->pauseApp();
}

void MTXStore_Resume()
{
    if (IMTXStoreController* controller = LifeCycleStore())
        controller->resumeApp();
}

void MTXStore_EnterForeground()
{
    IMTXStoreController* controller = LifeCycleStore();
    if (!controller)
        return;
    controller->m_bAppPaused = false;
    if (!controller->m_bLoadStoreFirstTime)
        controller->enterForeground();
}

void MTXStore_EnterBackground()
{
    IMTXStoreController* controller = LifeCycleStore();
    if (!controller)
        return;
    controller->m_bAppPaused = true;
    if (controller->m_bLoadStoreFirstTime) {
        // The store never showed its items: it closes rather than wait.
        MTXStore_StopLoading();
        controller->m_bExitFromStore = true;
        MTXStore_ExitStore();
        SBSendGameEvent(Event_StoreExit, 0, Value());
        return;
    }
    switch (controller->loadingState) {
    case kStoreLoadingDownload:
    case kStoreLoadingRestore: {
        controller->m_ForceStopLoading = true;
        const int kind = controller->loadingState;
        CancelNetworkRequest(controller->m_currRequestId);
        // The cancel's error answer may have closed the store.
        controller = OpenStoreController();
        if (!controller)
            return;
        if (kind != kStoreLoadingRestore)
            MTXStore_StopLoading();
        controller->clearRestoreList();
        break;
    }
    case kStoreLoadingPurchase:
    case kStoreLoadingPaying:
        MTXStore_StopLoading();
        break;
    default:
        break;
    }
    controller->enterBackground();
}

} // namespace zorb

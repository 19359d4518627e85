// The open SDK store screens as the SDK's hooks reach them: the state those
// hooks read and set, and the screens' own loading, error and background
// handling. The store screens install theirs when they open; while none is
// installed every hook finds no store and does nothing. Main thread only.
#pragma once

#include <memory>

namespace zorb {

class IMTXStoreController {
public:
    virtual ~IMTXStoreController() = default;

    // The more-games panel was opened from the store: from then on the
    // pause, resume, foreground and background hooks leave the store alone.
    bool m_bMGLaunchedInternal = false;
    // The first item list since the store opened is still awaited.
    bool m_bLoadStoreFirstTime = false;
    // Loading and error messages are suppressed while the game is away.
    bool m_bAppPaused = false;
    // The next tick leaves the store.
    bool m_bExitFromStore = false;
    // A download or restore was cancelled by a move to the background: the
    // next stop of loading does not reload the list.
    bool m_ForceStopLoading = false;
    bool m_bLowVersionError = false;
    bool m_bLowVersionMessage = false;
    // The running operation's loading kind; -1 none.
    int loadingState = -1;
    // The running SDK request.
    int m_currRequestId = 0;

    virtual void pauseApp() {}
    virtual void resumeApp() {}
    virtual void startLoading(int kind) = 0;
    virtual void stopLoading() = 0;
    virtual void showError(int resultCode, bool reload) = 0;
    // The screen text "LowVersionMsg" with the dismiss button.
    virtual void showLowVersionMessage() = 0;
    // Whether the list on screen holds at least one item.
    virtual bool HasListedItems() const = 0;
    // The store's window made key and visible again, then `stopLoading`.
    virtual void enterForeground() = 0;
    // The store's item states saved.
    virtual void enterBackground() = 0;
    // The screen's queue of items still to restore emptied.
    virtual void clearRestoreList() = 0;
};

// The open store (null when none is open); installing replaces the one
// before. Its release saves the screens' item states.
void SetMTXStoreController(std::unique_ptr<IMTXStoreController> controller);
IMTXStoreController* OpenStoreController();

// The hooks the SDK calls. The loading kinds the screens use.
inline constexpr int kStoreLoadingItems = 0;
inline constexpr int kStoreLoadingPurchase = 1;
inline constexpr int kStoreLoadingDownload = 2;
inline constexpr int kStoreLoadingRestore = 3;
inline constexpr int kStoreLoadingPaying = 4;
// Shown when in-app purchase is unavailable and no item is known.
inline constexpr int kStoreUnavailableError = -9999;

void MTXStore_ExitStore();
// The store closed: the game hears `Event_StoreExit`.
void MTXStore_ExitFromStore();
// The game unlocks the item's content (`Event_UnlockItem`).
void MTXStore_UnlockItem(int sellId);
void MTXStore_StartLoading(int kind);
void MTXStore_StopLoading();
void MTXStore_Pause();
void MTXStore_Resume();
void MTXStore_EnterForeground();
void MTXStore_EnterBackground();

} // namespace zorb

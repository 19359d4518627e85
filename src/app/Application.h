// The game's one application object: the engine creates it at start-up and
// runs its life cycle on the run-loop thread. It prepares the mounts and the
// device tier, builds the game's layer stack, holds the factories and
// singletons that game code reaches through it, owns the game layer host and
// reacts to the platform's and the platform SDK's events. It registers itself
// as the game application that lower code reaches through its interface.
#pragma once

#include "toolkit/UILayoutFactory.h"
#include "zorb/ZORBDelegate.h"
#include "app/AppEngine.h"
#include "app/BackendSessions.h"
#include "app/BurstlyInterstitialCache.h"
#include "app/MTXStoreRequests.h"
#include "app/Tier.h"
#include "game/IGameApplication.h"
#include "game/RandomGenerator.h"
#include "maz/MAZModelFactory.h"
#include "qf/debug/DebugArguments.h"
#include "qf/m3gapplication/M3GApplication.h"
#include "zorb/StoreFutures.h"

#include "VNStdC/RandomLinearCongruential.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qf::m3g {
class ObjectCache;
}

namespace qf::app {

class AppTimeLayer;
class ApplicationLoadingHost;
class DataUpdater;
class TickerAnswer;
class FadeLayer;
class GameLayer;
class HelpManager;
class StandardMessageBoxes;
class LoadingScreenLayer;
class NotificationDirector;
class NotificationLayer;
class SaveGame;
class SelectSaveLayer;

class Application : public M3GApplication, public IGameApplication, public zorb::ZORBDelegate {
public:
    // ======================================================================
    // Life cycle, mounts and device tier
    // ======================================================================

    // On the UI thread, inside IApplication::GetApplication(): skips the
    // system's shutdown at exit, starts the install tracker, the SDK (with
    // this as its listener) and the social modules, and registers itself as
    // the game application.
    Application();
    // The layer host goes first and the game layer second, as the layers
    // below them reach them.
    ~Application() override;

    // The registered application as its live class; null before one exists.
    // Asked a few times every frame, inline: the application made last
    // answers without a cast for as long as it is the registered one.
    [[gnu::always_inline]] static Application* Get()
    {
        IGameApplication* const registered = qf::app::GetApplication();
        if (registered != nullptr && registered == s_Live.load(std::memory_order_acquire))
            return static_cast<Application*>(registered);
        return dynamic_cast<Application*>(registered);
    }

    // Run-loop thread, first tick: the start-up steps, ending with the first
    // loading screen shown without a fade, the request for the back-end's
    // time and the ad services.
    void OnCreate() override;
    // UI thread, once the run-loop thread has ended: the ad services stop,
    // then the framework, then the SDK. Nothing is saved here.
    void OnDestroy() override;
    // Foreground again: sound, the time snapshot check, then either the free
    // storage check's end or the play time, ad balance and store refresh.
    void OnActivate() override;
    // Leaving the foreground: sound, play time, alarms, time snapshot and a
    // save when one is safe.
    void OnDeactivate() override;
    void OnDeactivateThreadUnsafe() override;
    void OnSuspend() override;
    void OnResume() override;
    // Every tick: the layers, a pending scene change, the loading screen's
    // swap, a language change and the model factory's per-tick work.
    void OnUpdate() override;
    // Hands the notification's key to the alarms.
    void OnLocalNotificationReceived(const CString& name) override;
    // Every opened URL becomes the launch URL the game reads.
    void OnOpenURL(const String& url) override;

    // Platform SDK, main thread: the account overlay opens or closes.
    void OnZORBVeloraUIWillAppear() override;
    void OnZORBVeloraUIWillDisappear() override;
    // Platform SDK, main thread: events 57, 60 and 61 are handed to the
    // game-thread future queue; every other event is ignored.
    void OnZORBEvent(int32_t event, int32_t result, void* data) override;
    // Run-loop thread: the message box of an SDK event (none for 57).
    void HandleZORBEvent(int32_t event);

    // True once after each successful activation (reading clears it).
    bool HasAppBeenActivated();
    // The same without clearing.
    bool PeekAppHasBeenActivated() const { return m_Activated; }

    // Empties the cache of loaded scene objects.
    void ClearObjectCache() override;
    qf::m3g::ObjectCache* GetObjectCache() const override { return m_ObjectCache.get(); }

    // Start-up before any game data: object cache, mounts, tier, tuning,
    // locations, interface resources, layout factory, notifications, help.
    void PreInit();
    // The mount table by tier and locale, from an empty one.
    void SetupVFSMounts() override;
    // The device tier, made on the first call.
    Tier& GetTier();

    // The options screen asks for the layers to be localised again.
    void SetLocaleRefreshPending() override { m_LocaleRefreshPending = true; }

    // The model factory's per-tick update starts once `Init` has filled it:
    // the loading thread publishes it here when it is complete.
    void PublishMAZModelFactory();
    // The factory the ticks update; null until it is published.
    MAZModelFactory* GetTickedMAZModelFactory() const { return m_TickedModelFactory.load(std::memory_order_acquire); }

    // The developer settings of "/published/arguments.ini"; empty when the
    // file is missing.
    const debug::DebugArguments& GetDebugArguments() const { return m_DebugArguments; }

    // The game layer host; null before the first tick. Made at start-up but
    // put into the stack only when the first load ends.
    AppEngine* GetAppEngine() const { return m_AppEngine.get(); }
    // The director of the game's dialogs, its layer and the tutorial help;
    // made by the start-up.
    const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const override
    {
        return m_NotificationDirector;
    }
    const std::shared_ptr<NotificationLayer>& GetNotificationLayer() const override { return m_NotificationLayer; }
    HelpManager* GetHelpManager() const { return m_HelpManager.get(); }

    MAZModelFactory* GetMAZModelFactory() override { return &m_ModelFactory; }
    // The game's object factory; null until the data tables are created.
    ObjectFactory* GetObjectFactory() override;
    void ResetMetascoreGameplayStartTime() override;
    int64_t GetGameplayStartTime() const { return m_GameplayStartTime; }
    int GetCrashCount() const override { return M3GApplication::GetCrashCount(); }
    // The layout factory; made by the start-up, before any screen.
    UILayoutFactory* GetLayoutFactory() override { return m_LayoutFactory.get(); }
    // The display view's size; 0 before the view exists.
    int GetWidth() const override;
    int GetHeight() const override;
    int Rand(int low, int high) override { return m_Rng.DrawInclusive(low, high); }
    int RandPercent() override { return int(m_Rng.RandomUint32Uniform(100)); }
    // The live events' alarms go to the game's alarms.
    std::shared_ptr<void> BeginAlarmTransaction() override;
    void CreateEventAlarm(const CString& id, const Symbol& messageId, const Symbol& sceneId, int seconds) override;
    void CancelAlarm(const CString& id) override;
    void CancelAllOutstandingAlarms() override;
    // Reseeds the application's generator, so that what it decides (a foot
    // path's stones, say) comes out the same on every run.
    void SeedRandom(uint32_t seed) { m_Rng.SetSeed(seed); }

    // ======================================================================
    // Data loading and the loading screen
    // ======================================================================

    // Starts a load behind a new loading screen, with a new game layer to
    // show when it ends: all data reset, a downloaded save taking the local
    // one's place, or an ordinary load. Refused (and logged) while a started
    // loading task has not finished; false when refused.
    bool LoadGame(bool resetData, bool useDownloadedSave) override;
    // Ends game data loading for good (the application is being destroyed):
    // the loading thread stops waiting and reaches nothing more of the
    // application, and this returns once it has ended. Later loads do
    // nothing.
    void EndLoading();
    // The loading screen to show; a settled, faded-in fade starts fading out
    // so the swap happens under it.
    void SetLoadingLayer(const std::shared_ptr<LoadingScreenLayer>& screen);
    // Forgets the loading screen only if it is `screen`.
    void ClearLoadingLayer(LoadingScreenLayer* screen);
    const std::shared_ptr<LoadingScreenLayer>& GetLoadingLayer() const { return m_LoadingLayer; }
    // A loading screen has started its task's thread.
    bool IsLoadingTaskStarted() const;
    // Run-loop thread, each tick: once the fade is not fading out, a loading
    // screen waiting to be shown replaces every ordinary layer, with the fade
    // above it.
    void ShowPendingLoadingLayer();
    // The game definitions, on the loading thread: the appearance databases,
    // the sound output and the first tables; then the data singletons.
    void Init();
    void InitSingletonData();
    const std::shared_ptr<FadeLayer>& GetFadeLayer() const override { return m_FadeLayer; }
    const std::shared_ptr<GameLayer>& GetGameLayer() const { return m_GameLayer; }

    // ======================================================================
    // Application services: store, ads, back-end sessions, save slots, screens
    // ======================================================================

    // Store (run-loop thread): the stored callbacks (an empty one clears).
    void SetMTXStoreCallback(MTXItemsCallback callback) override;
    void SetMTXRestoreItemsCallback(MTXRestoreCallback callback) override;
    // One items request at a time; a finished list is handed out again; a
    // failed or cancelled one is asked for again.
    void FetchMTXStoreItems() override;
    void OnGetMTXItems(zorb::GetStoreItemsFuture* future);
    // On activation: a running request starts again, a complete one is
    // forgotten.
    void ResumeFetchMTXStoreItems();
    void ClearMTXStoreItems() override;
    // Ignored while a restore is pending.
    void RestoreMTXPurchases() override;
    void OnRestoreMTXItems(zorb::RestoreStoreItemsFuture* future);

    // Ads: the placement's interstitial, made and prepared once; banners
    // are new each time.
    std::shared_ptr<burstly::IBurstlyView> GetBurstlyInterstitial(const Symbol& placement) override;
    std::shared_ptr<burstly::IBurstlyView> GetDefaultBurstlyInterstitial() override;
    std::shared_ptr<burstly::IBurstlyView> CreateBurstlyBanner(const Symbol& placement) override;
    bool IsFadeLayerClear() const override;

    // Back-end sessions, each made on first use.
    std::shared_ptr<ruckus::RuckusSession> GetRuckusSession() override;
    std::shared_ptr<ruckus::RuckusSession> GetHttpSession() override;

    // Sharing links: the public page (empty unless the property list names
    // it) and the folder of the pictures attached to posts.
    CString GetTwitterShareUrl() const override;
    CString GetFacebookShareUrl() const override;
    CString GetFacebookImageBaseUrl() const override;

    // Save slots: the list is read from disk while it is empty.
    std::vector<std::shared_ptr<SaveGame>>& GetSaveGameList();
    void ResetSaveGameList() override;
    void SetGameSlotIndex(int32_t slot) override;
    // A new game from the template, appended to the list.
    std::shared_ptr<SaveGame> CreateSaveGame();

    // Screens on the game layer.
    void AddSelectSaveLayer();
    void RemoveSelectSaveLayer();
    // The intro's save selection while it is shown.
    const std::shared_ptr<SelectSaveLayer>& GetSelectSaveLayer() const { return m_SelectSaveLayer; }
    void CreateMTXBuyLayer(const CString& storeName, std::function<void()> callback, const Symbol& item) override;
    void CreateMTXBuyLayer(const CString& storeName) override;
    void CreatePauseMenuLayer() override;
    std::shared_ptr<CloudsaveMenu> CreateCloudsaveMenu(MenuPageCallback pageChanged, MenuButtonCallback back,
                                                       MenuButtonCallback resume) override;
    void ShowAccountManager() override;

    // Moves the chosen neighbour into the save's pending move-in house.
    void MoveInNewNPC(const Symbol& zebId) override;

    // The dialog queue's diagnostic dump (the layers keep none of their own).
    void DebugUIDump();

    // ======================================================================
    // Server-synchronised time
    // ======================================================================

    // The waiting screen the clock shows: made at start-up, hidden, and
    // placed in the stack by each game layer.
    ITimeLayer* GetTimeLayer() override;
    const std::shared_ptr<AppTimeLayer>& GetAppTimeLayer() const { return m_AppTimeLayer; }
    // The content-update run that starts with every request for the time.
    void BeginContentUpdate(const std::shared_ptr<ruckus::RuckusSession>& client) override;
    void TryParseContentManifest() override;
    bool IsContentUpdateFinished() override;
    void RefreshContentUpdateCheats() override;

    // ---- house construction: the device tier ----
    bool UsesTextureSoftLimit() override { return GetTier().UsesTextureSoftLimit(); }
    bool UsePoolShader() override { return GetTier().UsePoolShader(); }

private:
    // The registered part of the application made last, set before it
    // registers itself and cleared before it withdraws, while it lives: an
    // object made later at its address is never taken for it.
    static std::atomic<IGameApplication*> s_Live;

    // ---- life cycle, mounts and device tier ------------------------------

    // Ends the process after telling the player why (nothing is saved).
    void EndWithMessage(const char* stringId);
    // What the layer host asks of the application: the save slots, whether
    // a loading task runs, and the alarm the game was opened from.
    void InstallHostLinks();
    // The online action screens watch the live manager's actions; the
    // mailbox opens the daily reward.
    void InstallOnlineScreens();
    // The fade is on its way to faded out and has not settled there.
    bool IsFadingOut() const;
    // Each new game layer reaches the fade, the notification and time layers
    // and the game scene's atmosphere through the application.
    void PlaceLayersOverGameLayer();

    // The application's own random generator, seeded from the clock; apart
    // from the static one of Random.
    RandomGenerator m_Rng { VN::StdC::RandomLinearCongruential::kSeedFromClock };
    std::shared_ptr<AppEngine> m_AppEngine;
    MAZModelFactory m_ModelFactory;
    // Set once the factory is complete; read by every tick.
    std::atomic<MAZModelFactory*> m_TickedModelFactory { nullptr };
    std::unique_ptr<qf::m3g::ObjectCache> m_ObjectCache;
    std::unique_ptr<UILayoutFactory> m_LayoutFactory;
    std::unique_ptr<Tier> m_Tier;
    bool m_LocaleRefreshPending = false;
    // When the current stretch of play began (local seconds).
    int64_t m_GameplayStartTime = 0;
    bool m_Activated = true;
    debug::DebugArguments m_DebugArguments;
    std::shared_ptr<NotificationDirector> m_NotificationDirector;
    std::shared_ptr<NotificationLayer> m_NotificationLayer;
    std::unique_ptr<HelpManager> m_HelpManager;
    // The message boxes that code below the dialog screens asks for.
    std::unique_ptr<StandardMessageBoxes> m_MessageBoxes;

    // ---- data loading and the loading screen -----------------------------

    // The host the loading task reaches the application through; made with
    // the first load, installed until loading ends.
    void InstallLoadingHost();

    std::shared_ptr<LoadingScreenLayer> m_LoadingLayer;
    std::shared_ptr<GameLayer> m_GameLayer;
    std::shared_ptr<FadeLayer> m_FadeLayer;
    std::shared_ptr<ApplicationLoadingHost> m_LoadingHost;

    // ---- application services --------------------------------------------

    MTXStoreRequests<zorb::GetStoreItemsFuture, zorb::RestoreStoreItemsFuture> m_MTXStore { &zorb::GetStoreItems,
                                                                                            &zorb::RestoreStoreItems };
    BurstlyInterstitialCache m_Interstitials;
    // Made on first use, after the platform has read the property list.
    mutable std::unique_ptr<BackendSessions> m_BackendSessions;
    std::vector<std::shared_ptr<SaveGame>> m_SaveGames;
    std::shared_ptr<SelectSaveLayer> m_SelectSaveLayer;

    BackendSessions& GetBackendSessions() const;

    // ---- server-synchronised time ----------------------------------------

    // The clock lets go of the session, its request and the waiting screen,
    // and the content updater goes: at the end, before the screen does.
    void ReleaseTime();

    std::shared_ptr<AppTimeLayer> m_AppTimeLayer;
    std::unique_ptr<DataUpdater> m_ContentUpdater;
};

} // namespace qf::app

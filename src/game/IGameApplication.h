// The game's application as the data tables reach it: through this interface,
// which the application registers at start-up, so that they need not link it.
#pragma once

#include "qf/String.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace qf::ruckus {
class RuckusSession;
}
namespace qf::m3g {
class ObjectCache;
}
namespace qf::burstly {
class IBurstlyView;
}
namespace qf::zorb {
class GetStoreItemsFuture;
class RestoreStoreItemsFuture;
}

namespace qf::app {

class CloudsaveMenu;
class FadeLayer;
class ITimeLayer;
class MenuWidget;
class UIButton;
class NotificationLayer;

class MAZModelFactory;
class NotificationDirector;
class Symbol;
class ObjectFactory;
class UILayoutFactory;

class IGameApplication {
public:
    // The appearance model factory, owner of "maz_modifications"; may be null.
    virtual MAZModelFactory* GetMAZModelFactory() = 0;
    // The object factory the application owns; null until the game's
    // definitions are loaded by it.
    virtual ObjectFactory* GetObjectFactory() { return nullptr; }
    // The switch that turns off the Zeb record's persistent-state safe mode;
    // nothing in the game turns it on.
    virtual bool IsPersistentStateSafeModeDisabled() const { return false; }
    // Mounts the file system again for the current language and reloads the
    // string helper's tables.
    virtual void SetupVFSMounts() {}
    // A draw of the application's own generator from low to high, both
    // included (low, without a draw, when they are equal); the caller keeps
    // low <= high. An application without a generator gives low.
    virtual int Rand(int low, int /*high*/) { return low; }
    // A draw of the application's own generator from 0 to 99; 0 without one.
    virtual int RandPercent() { return 0; }
    // The number of consecutive launches that found the previous run not
    // ended normally.
    virtual int GetCrashCount() const { return 0; }
    // Restarts the measurement of play time since the last level-up.
    virtual void ResetMetascoreGameplayStartTime() {}
    // The application's cache of loaded scene files; null when it has none.
    virtual qf::m3g::ObjectCache* GetObjectCache() const { return nullptr; }
    // Empties that cache; screens that swap many pictures call it so the
    // objects they no longer show can go.
    virtual void ClearObjectCache() {}
    // The layout factory the application owns; null until the start-up
    // makes it.
    virtual UILayoutFactory* GetLayoutFactory() { return nullptr; }
    // The director that queues the game's dialogs and message boxes; empty
    // until the start-up makes it (and for an application without one).
    virtual const std::shared_ptr<NotificationDirector>& GetNotificationDirector() const;
    // The application's fade layer and notification layer, which a
    // full-screen screen keeps directly above itself; empty without them.
    virtual const std::shared_ptr<FadeLayer>& GetFadeLayer() const;
    virtual const std::shared_ptr<NotificationLayer>& GetNotificationLayer() const;
    // Opens the currency-purchase page of the pause menu for the store
    // context; the second form calls `callback` when the page is done.
    // Nothing for an application without a store.
    // Opens the pause menu.
    virtual void CreatePauseMenuLayer() {}
    virtual void CreateMTXBuyLayer(const CString& /*storeName*/) {}
    virtual void CreateMTXBuyLayer(const CString& /*storeName*/, std::function<void()> /*callback*/,
                                   const Symbol& /*item*/)
    {
    }
    // The cloud-save pages' controller for the pause menu: each page it
    // shows goes to `pageChanged`, its back to `back`, its root page's
    // resume to `resume`; its root page is handed over at once. Empty for an
    // application without cloud save.
    using MenuPageCallback = std::function<void(const std::shared_ptr<MenuWidget>& page)>;
    using MenuButtonCallback = std::function<void(const UIButton* button, uint32_t pointer)>;
    virtual std::shared_ptr<CloudsaveMenu> CreateCloudsaveMenu(MenuPageCallback /*pageChanged*/,
                                                               MenuButtonCallback /*back*/,
                                                               MenuButtonCallback /*resume*/)
    {
        return {};
    }
    // Opens the online account's menu on the game layer; nothing for an
    // application without accounts.
    virtual void ShowAccountManager() {}
    // Asks the store to restore the player's earlier purchases; nothing for
    // an application without a store.
    virtual void RestoreMTXPurchases() {}
    // The single store callback (the catalogue) and restore callback of the
    // application: the currency store and the restore set theirs, an empty
    // one clears. Nothing for an application without a store.
    using MTXItemsCallback = std::function<void(zorb::GetStoreItemsFuture*)>;
    using MTXRestoreCallback = std::function<void(zorb::RestoreStoreItemsFuture*)>;
    virtual void SetMTXStoreCallback(MTXItemsCallback /*callback*/) {}
    virtual void SetMTXRestoreItemsCallback(MTXRestoreCallback /*callback*/) {}
    // Asks for the catalogue; a catalogue at hand reaches the store callback
    // within the call.
    virtual void FetchMTXStoreItems() {}
    // Forgets the catalogue, so that the next fetch asks the store again.
    virtual void ClearMTXStoreItems() {}
    // The interface is localised again on the application's next update
    // (the language changed); nothing for an application without layers.
    virtual void SetLocaleRefreshPending() {}
    // Loads the game again from its save behind a loading screen, which
    // ends on the lot; false when no load started (one is under way, or an
    // application without loading).
    virtual bool LoadGame(bool /*resetData*/, bool /*useDownloadedSave*/) { return false; }
    // Reads the list of save games from the device again; nothing for an
    // application without save slots.
    virtual void ResetSaveGameList() {}
    // Makes the slot the game engine's current game slot, the one the next
    // load reads; nothing for an application without an engine.
    virtual void SetGameSlotIndex(int32_t /*slot*/) {}
    // Moves the Zeb into the save's pending move-in house; nothing for an
    // application without one.
    virtual void MoveInNewNPC(const Symbol& /*zebId*/) {}
    // The size of the application's display view, in screen units.
    virtual int GetWidth() const { return 0; }
    virtual int GetHeight() const { return 0; }

    // --- what the server-synchronised clock needs of the application ---
    // The application's back-end client; empty when it has none.
    virtual std::shared_ptr<ruckus::RuckusSession> GetRuckusSession() { return {}; }
    // The client of the cloud save and friends services; empty when it has
    // none.
    virtual std::shared_ptr<ruckus::RuckusSession> GetHttpSession() { return {}; }
    // Sharing links: the page a tweet links, the page a post links and the
    // folder of the pictures attached to posts; empty when it has none.
    virtual CString GetTwitterShareUrl() const { return CString(); }
    virtual CString GetFacebookShareUrl() const { return CString(); }
    virtual CString GetFacebookImageBaseUrl() const { return CString(); }
    // The waiting screen the clock shows; null when there is none.
    virtual ITimeLayer* GetTimeLayer() { return nullptr; }
    // Starts a content-update run with `client`; lets it read its manifest
    // once that has arrived; whether the run has finished (an application
    // without an updater has nothing to wait for).
    virtual void BeginContentUpdate(const std::shared_ptr<ruckus::RuckusSession>& /*client*/) {}
    virtual void TryParseContentManifest() {}
    virtual bool IsContentUpdateFinished() { return true; }
    // Lets the content updater register its debug-menu lines.
    virtual void RefreshContentUpdateCheats() {}

    // ---- the live events' alarms, scheduled with the application's own ----
    // Holds the alarm transaction open while the result lives; empty for an
    // application without alarms.
    virtual std::shared_ptr<void> BeginAlarmTransaction() { return {}; }
    // Replaces the alarm of that id; with `seconds` 0 or less only cancels.
    virtual void CreateEventAlarm(const CString& /*id*/, const Symbol& /*messageId*/, const Symbol& /*sceneId*/,
                                  int /*seconds*/)
    {
    }
    virtual void CancelAlarm(const CString& /*id*/) {}
    // Empties the save's alarms and cancels every scheduled notification
    // (before the game restarts from another save).
    virtual void CancelAllOutstandingAlarms() {}

    // ---- house construction: the device tier ----
    // Whether the device loads a large house's textures smaller; no for an
    // application without a tier.
    virtual bool UsesTextureSoftLimit() { return false; }
    // Whether the device draws pool water with the rippling water program
    // (and four water quads a tile); no for an application without a tier.
    virtual bool UsePoolShader() { return false; }

    // ---- ads: the ad widgets and the mailbox ----
    // A new banner view for the placement, or empty when it has no zone at
    // all; the placement's interstitial, made and prepared once; the
    // "default" one. Empty for an application without ads.
    virtual std::shared_ptr<burstly::IBurstlyView> CreateBurstlyBanner(const Symbol& /*placement*/) { return {}; }
    virtual std::shared_ptr<burstly::IBurstlyView> GetBurstlyInterstitial(const Symbol& /*placement*/) { return {}; }
    virtual std::shared_ptr<burstly::IBurstlyView> GetDefaultBurstlyInterstitial() { return {}; }
    // Whether the fade layer, when there is one, has finished its fade and
    // does not cover the screen (ads show only then).
    virtual bool IsFadeLayerClear() const { return true; }

protected:
    ~IGameApplication() = default;
};

// The registered game application; null until one registers.
IGameApplication* GetApplication();
// Registers `application` (null withdraws the registration).
void RegisterApplication(IGameApplication* application);
// Withdraws the registration only when `application` is the registered one.
void DeregisterApplication(IGameApplication* application);

} // namespace qf::app

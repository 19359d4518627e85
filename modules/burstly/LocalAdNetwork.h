// The ad network the game's ad views talk to, as a local service: ad
// managers that load an ad for their zone, fail, go full screen and come
// back as each zone's entry says, and a currency manager that keeps the
// player's balance with the network. Zones are set by a test or from the
// content's ad pictures; full-screen changes, clicks and balances come from a
// test or the dev services. Everything but the zone table and the balance
// runs on the main thread, as the views do.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qf::burstly {

class AdManager;

// What an ad manager tells the view that owns it, on the main thread.
class IAdManagerDelegate {
public:
    virtual void OnAdLoaded(AdManager& manager, bool isInterstitial) = 0;
    virtual void OnAdPrecached(AdManager& manager) = 0;
    virtual void OnAdSizeChanged(AdManager& manager, float width, float height, float oldWidth, float oldHeight) = 0;
    virtual void OnAdFailed(AdManager& manager, const std::string& network) = 0;
    virtual void OnAdClicked(AdManager& manager) = 0;
    virtual void OnFullScreenPresented(AdManager& manager, const std::string& network) = 0;
    virtual void OnFullScreenDismissed(AdManager& manager, const std::string& network) = 0;
    // The zone the manager asks for.
    virtual std::string GetZoneForManager() = 0;

protected:
    ~IAdManagerDelegate() = default;
};

// The picture an ad manager puts on screen: hidden until an ad has loaded.
struct AdManagerView {
    bool m_Hidden = true;
    float m_Width = 0;
    float m_Height = 0;
    // The picture's content path; empty for an ad without one.
    std::string m_Picture;
};

class AdManager {
public:
    explicit AdManager(IAdManagerDelegate* delegate);
    ~AdManager();
    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

    AdManagerView& GetView() { return m_View; }
    void Pause() { m_Paused = true; }
    void Resume() { m_Paused = false; }
    bool IsPaused() const { return m_Paused; }
    // Loads an ad and says so; the next refresh shows it.
    void Precache();
    // Loads and shows a fresh ad.
    void RequestRefreshAd();
    // Nothing is told to the delegate afterwards.
    void ClearDelegate() { m_Delegate = nullptr; }
    IAdManagerDelegate* GetDelegate() const { return m_Delegate; }

    int GetRefreshCount() const { return m_RefreshCount; }
    int GetPrecacheCount() const { return m_PrecacheCount; }
    std::string GetZone() const;

private:
    void Load(bool precache);

    IAdManagerDelegate* m_Delegate;
    AdManagerView m_View;
    bool m_Paused = false;
    int m_RefreshCount = 0;
    int m_PrecacheCount = 0;
};

// How the network answers a zone.
struct AdZoneEntry {
    // A loaded ad's size in points; a failure when m_FailingNetwork is set.
    float m_Width = 0;
    float m_Height = 0;
    // An interstitial-format creative (else a banner-format one).
    bool m_Interstitial = false;
    std::string m_FailingNetwork;
    std::string m_Picture;
};

class LocalAdNetwork {
public:
    static LocalAdNetwork& Get();

    // The SDK-wide log level, 0 (debug) to 3.
    void SetLogLevel(int level);
    int GetLogLevel() const;

    // Any thread: how the network answers requests for `zone`. A zone
    // without an entry fails its loads as "adserve".
    void SetZone(const std::string& zone, const AdZoneEntry& entry);
    void ClearZones();
    // Gives every zone named by a picture "<zone>.png" of the folder (a
    // platform path) an ad of the picture's size. False when the folder
    // cannot be read.
    bool LoadZonePictures(const std::string& folder);
    AdZoneEntry GetZone(const std::string& zone) const;

    // Main thread: the live ad managers of a zone, oldest first.
    std::vector<AdManager*> GetManagers(const std::string& zone) const;
    // Main thread: the network's own events for every live manager of the
    // zone; false when the zone has none.
    bool PresentFullScreen(const std::string& zone);
    bool DismissFullScreen(const std::string& zone);
    bool ClickAd(const std::string& zone);

    // ---- the virtual currency ----
    class ICurrencyDelegate {
    public:
        virtual void OnBalanceUpdated(int balance) = 0;

    protected:
        ~ICurrencyDelegate() = default;
    };
    void SetPublisherID(const std::string& id);
    std::string GetPublisherID() const;
    // Main thread.
    void SetCurrencyDelegate(ICurrencyDelegate* delegate);
    // Main thread: tells the delegate the balance.
    void CheckForBalanceUpdate();
    int GetCurrentBalance() const;
    // Any thread; the balance never goes below 0, nor a negative amount adds.
    void DecreaseBalance(int amount);
    // Any thread: what the player has earned with the network so far (the
    // dev services' "/ads/balance", or a test), at least 0.
    void SetBalance(int balance);
    // Where the balance is kept instead of here: the dev services'
    // "/ads/balance" on the loopback address ("http://127.0.0.1:PORT/...").
    // A check then reads it there and a decrease is told there. Any other
    // address, or none, keeps the balance here.
    void SetBalanceURL(const std::string& url);
    int GetBalanceCheckCount() const;

    // Back to no zones, no publisher, a zero balance and no checks, level 3.
    void ResetForTest();

private:
    friend class AdManager;
    void AddManager(AdManager* manager);
    void RemoveManager(AdManager* manager);

    mutable std::mutex m_Lock;
    std::unordered_map<std::string, AdZoneEntry> m_Zones;
    std::vector<AdManager*> m_Managers;
    int m_LogLevel = 3;
    std::string m_PublisherID;
    // Held while the delegate is told, and to replace it.
    std::mutex m_DelegateLock;
    ICurrencyDelegate* m_CurrencyDelegate = nullptr;
    int m_Balance = 0;
    int m_BalanceChecks = 0;
    std::string m_BalanceURL;
};

} // namespace qf::burstly

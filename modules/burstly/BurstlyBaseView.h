// A native ad view on the main thread: it owns one ad manager of the ad
// network, answers the network's questions (zone, anchor), reacts to its
// notifications and hands the game's callbacks to the game thread. The
// four ad kinds adapt it (BurstlyViews.h). Fields the bridges read or set
// from the game thread are atomics or guarded by the view's lock.
#pragma once

#include "burstly/IBurstlyView.h"
#include "burstly/LocalAdNetwork.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qf::burstly {

class BurstlyBaseView : public IAdManagerDelegate {
public:
    using Callback = IBurstlyView::Callback;
    using Clock = std::chrono::steady_clock;
    // How long a shown ad stays before Show asks for a fresh one.
    static constexpr std::chrono::seconds kRefreshInterval { 300 };

    // The zone comes from the property list's entry `zoneKey`; the frame is
    // the application frame in points.
    BurstlyBaseView(const char* zoneKey, int width, int height);
    virtual ~BurstlyBaseView();
    BurstlyBaseView(const BurstlyBaseView&) = delete;
    BurstlyBaseView& operator=(const BurstlyBaseView&) = delete;

    // The frame, for the platform's view bridge.
    int GetFrameWidth() const { return m_FrameWidth.load(); }
    int GetFrameHeight() const { return m_FrameHeight.load(); }
    void SetFrameSize(int width, int height);

    // ---- main thread ----
    virtual void Initialize();
    virtual void Precache();
    virtual void Show();
    virtual void Hide();
    void HideAndDestroyBurstly();
    void DestroyBurstly();
    void CleanUp();
    // Whether a touch at the point (application frame) lands on the ad.
    bool PointInside(float x, float y) const;

    // ---- any thread ----
    void SetAnchor(int code);
    void SetAnchorXandY(int x, int y);
    int GetAnchorFlags() const { return m_Anchor.load(); }
    void SetDismissCallback(Callback callback, void* argument);
    void SetPresentFullScreenCallback(Callback callback, void* argument);
    void SetDismissFullScreenCallback(Callback callback, void* argument);
    void SetAdPressedCallback(Callback callback, void* argument);

    bool Visible() const { return m_Showing.load(); }
    bool Fullscreen() const { return m_Fullscreen.load(); }
    bool Precached() const { return m_Precached.load(); }
    int AdWidth() const { return m_AdWidth.load(); }
    int AdHeight() const { return m_AdHeight.load(); }
    std::string ZoneID() const;
    void setZoneID(const std::string& zone);
    std::string Context() const;
    void setContext(const std::string& context);
    bool CanRefreshAdOnShow() const { return m_CanRefreshAdOnShow.load(); }
    void setCanRefreshAdOnShow(bool can) { m_CanRefreshAdOnShow = can; }
    bool IgnoreRefreshTimeInterval() const { return m_IgnoreRefreshTimeInterval.load(); }
    void setIgnoreRefreshTimeInterval(bool ignore) { m_IgnoreRefreshTimeInterval = ignore; }

    // Main thread: the view's ad manager (null before Initialize), for the
    // network's stand-in tests and the host.
    AdManager* GetAdManager() const { return m_AdManager.get(); }
    // The view whose ad presents full screen, or null (main thread).
    static BurstlyBaseView* GetFullScreenView();
    // The clock Show reads: tests move it on.
    static void SetClockForTest(std::optional<Clock::time_point> now);

    // ---- the network's notifications (main thread) ----
    void OnAdLoaded(AdManager& manager, bool isInterstitial) override;
    void OnAdPrecached(AdManager& manager) override;
    void OnAdSizeChanged(AdManager& manager, float width, float height, float oldWidth, float oldHeight) override;
    void OnAdFailed(AdManager& manager, const std::string& network) override;
    void OnAdClicked(AdManager& manager) override;
    void OnFullScreenPresented(AdManager& manager, const std::string& network) override;
    void OnFullScreenDismissed(AdManager& manager, const std::string& network) override;
    std::string GetZoneForManager() override { return ZoneID(); }

protected:
    struct CallbackSlot {
        Callback m_Function = nullptr;
        void* m_Argument = nullptr;
    };
    enum CallbackKind { kDismiss, kPresentFullScreen, kDismissFullScreen, kAdPressed, kCallbackKinds };

    // Hands the callback of that kind to the game thread; nothing when none
    // is set.
    void PerformCallback(CallbackKind kind);
    void SetCallback(CallbackKind kind, Callback callback, void* argument);
    // The base reactions, which subclasses call around their own.
    void BaseSizeChanged(float width, float height);
    static Clock::time_point Now();

    std::unique_ptr<AdManager> m_AdManager;
    std::atomic<int> m_Anchor { 6 };
    std::atomic<float> m_AnchorX { 0 };
    std::atomic<float> m_AnchorY { 0 };
    std::atomic<int> m_AdWidth { 0 };
    std::atomic<int> m_AdHeight { 0 };
    std::atomic<bool> m_Showing { false };
    std::atomic<bool> m_Fullscreen { false };
    std::atomic<bool> m_Precached { false };
    std::atomic<bool> m_CanRefreshAdOnShow { true };
    std::atomic<bool> m_Precaching { false };
    std::atomic<bool> m_IgnoreRefreshTimeInterval { false };
    std::optional<Clock::time_point> m_LastRefreshTime;

private:
    std::atomic<int> m_FrameWidth;
    std::atomic<int> m_FrameHeight;
    mutable std::mutex m_Lock;
    std::string m_ZoneID;
    std::string m_Context;
    CallbackSlot m_Callbacks[kCallbackKinds];
};

} // namespace qf::burstly

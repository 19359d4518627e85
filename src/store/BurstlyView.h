// The ad view that the ad placement data hands out until the ad network
// exists: it shows nothing and keeps the flags a test reads.
#pragma once

#include "store/IBurstlyView.h"
#include "symbols/ZebSymbol.h"

#include <atomic>
#include <mutex>

namespace qf::burstly {

class BurstlyView : public IBurstlyView {
public:
    enum class Kind { Interstitial, Banner };

    BurstlyView(Kind kind, const app::Symbol& placement) : m_Kind(kind), m_Placement(placement) {}

    // The ad counts as loaded in advance.
    void Initialize() override;
    // Neither loaded nor visible any more.
    void HideAndDestroy() override;

    void SetCallbacks(const Callbacks& callbacks) override;

    // Test control: the ad network showing or hiding the view. An
    // interstitial that starts or stops being shown takes over the screen or
    // gives it back, and says so through its callbacks.
    void SetVisible(bool visible);
    // Test control: the ad network starting to load an ad the player asked
    // for.
    void StartLoading();

    Kind GetKind() const { return m_Kind; }
    const app::Symbol& GetPlacement() const { return m_Placement; }
    bool IsPrecached() const { return m_Precached.load(); }
    bool IsVisible() const { return m_Visible.load(); }
    bool IsDestroyed() const { return m_Destroyed.load(); }
    int GetInitializeCount() const { return m_InitializeCount.load(); }

private:
    const Kind m_Kind;
    const app::Symbol m_Placement;
    std::atomic<bool> m_Precached { false };
    std::atomic<bool> m_Visible { false };
    std::atomic<bool> m_Destroyed { false };
    std::atomic<int> m_InitializeCount { 0 };
    // The callbacks are called outside the lock, on the thread that changed
    // the view.
    std::mutex m_CallbacksLock;
    Callbacks m_Callbacks;
};

} // namespace qf::burstly
